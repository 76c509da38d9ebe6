/*
 * Reads and changes payment transactions in SQL, along with the order and customer rows that a
 * payment touches. Reads share one column list and one row mapper, so the queries differ only in
 * their WHERE and ORDER BY. State changes are single UPDATEs that name the expected status in
 * their WHERE, and the count of changed rows tells the caller whether it won the transition. No
 * function here opens a transaction: a caller settling a payment begins one, takes the order with
 * lock_order, and then does its sums, status change and balance change under that lock.
 */
#include "store/pagamentos_repo.h"

#include <cctype>

#include "domain/money.h"
#include "domain/texto.h"
#include "store/company_data.h"
#include "store/pedido_historico.h"

namespace tw::store::pagamentos {

namespace {

// Must name every column from_row reads, because both the paged list and the single lookups select
// exactly this text.
constexpr const char* kColunas =
    "id, empresa_id, rol, cod_cliente, valor_cents, forma_pagamento, bandeira, parcelas, status, "
    "dta_transacao, criada_ms, dta_confirmacao, nsu_transacao, codigo_autorizacao, "
    "id_transacao_externa, txid, qr_code_texto, metadados, updated_by";

// `resto` is joined as SQL text, so it carries only fixed clauses with ? placeholders; the values
// travel separately as Params.
std::string selecionar(const char* resto) {
  return std::string("SELECT ") + kColunas + " FROM pagamento_transacoes " + resto;
}

// Columns are read by name, so their order in the SELECT is free. Those read with opt_ stay
// nullopt when null, which keeps a missing rol distinct from order 0.
Transacao from_row(const Row& r) {
  Transacao t;
  t.id = r.str("id");
  t.empresa_id = r.i64("empresa_id");
  t.rol = r.opt_i64("rol");
  t.cod_cliente = r.opt_i64("cod_cliente");
  t.valor_cents = r.i64("valor_cents");
  t.forma_pagamento = r.str("forma_pagamento");
  t.bandeira = r.opt_str("bandeira");
  t.parcelas = r.i64("parcelas");
  t.status = r.str("status");
  t.dta_transacao = r.str("dta_transacao");
  t.criada_ms = r.i64("criada_ms");
  t.dta_confirmacao = r.opt_str("dta_confirmacao");
  t.nsu_transacao = r.opt_str("nsu_transacao");
  t.codigo_autorizacao = r.opt_str("codigo_autorizacao");
  t.id_transacao_externa = r.opt_str("id_transacao_externa");
  t.txid = r.opt_str("txid");
  t.qr_code_texto = r.opt_str("qr_code_texto");
  t.metadados = r.opt_str("metadados");
  t.updated_by = r.opt_str("updated_by");
  return t;
}

std::optional<Transacao> one(Db& db, const std::string& sql, const Params& params) {
  auto r = db.one(sql, params);
  if (!r) return std::nullopt;
  return from_row(*r);
}

std::vector<Transacao> many(Db& db, const std::string& sql, const Params& params) {
  std::vector<Transacao> out;
  for (const auto& r : db.query(sql, params)) out.push_back(from_row(r));
  return out;
}

// Empty or absent text is stored as null.
Value opt(const std::optional<std::string>& s) {
  if (!s || s->empty()) return nullptr;
  return *s;
}

// Only absence becomes null; a present 0 is stored as 0, unlike the text overload, which also
// turns empty text into null.
Value opt(const std::optional<int64_t>& v) {
  if (!v) return nullptr;
  return *v;
}

// Shared by lock_order and read_order, so both must return the same columns. The company comes
// from the argument because neither query selects it.
Pedido pedido_from_row(const Row& r, int64_t empresa) {
  Pedido p;
  p.empresa_id = empresa;
  p.rol = r.i64("rol");
  p.cod_cliente = r.i64("cod_cliente");
  p.total_cents = r.i64("valor_total_cents");
  const auto sp = r.str("flg_situacao_pedido");
  const auto pg = r.str("flg_situacao_pagamento");
  // Only the first character of each flag counts. Empty text falls back to 'E' and 'P', the same
  // defaults the struct has, and avoids indexing into an empty string.
  p.situacao_pedido = sp.empty() ? 'E' : sp[0];
  p.situacao_pagamento = pg.empty() ? 'P' : pg[0];
  // Only the exact text "N" marks the order as deleted; any other value counts as active.
  p.ativo = r.str("is_active") != "N";
  return p;
}

}  // namespace

Pagina list(Db& db, int64_t empresa, const Filtro& filtro, const PageRequest& paging) {
  // The same conditions later run against pagamento_contagens as well, so a filter added outside
  // the search must use a column that both tables have.
  Where where("empresa_id = ?", {empresa});
  if (!filtro.status.empty()) where.and_("status = ?", {filtro.status});
  if (!filtro.forma.empty()) where.and_("forma_pagamento = ?", {filtro.forma});
  if (const auto& busca = filtro.busca; !busca.empty()) {
    // Free search: part of the NSU or of the GUID (from 4 characters, so a short number finds
    // its ROL and amount rather than every GUID holding that digit), the ROL, or the amount
    // ("45,90", "R$ 45.90").
    std::string f = "LOWER(COALESCE(nsu_transacao, '')) LIKE ? ESCAPE '\\'";
    // Values are pushed in the same order as their ? marks appear in `f`; a new alternative has to
    // extend both together.
    Params p{like_contains(busca)};
    if (busca.size() >= 4) {
      f += " OR LOWER(id) LIKE ? ESCAPE '\\'";
      p.push_back(like_contains(busca));
    }
    std::string digitos;
    bool so_digitos = true;
    for (char ch : busca) {
      if (std::isdigit(static_cast<unsigned char>(ch)))
        digitos += ch;
      else
        so_digitos = false;
    }
    // Fifteen digits always fit in int64_t, so stoll cannot overflow here. "4590" is also tried as
    // a ROL, while "45,90" is not, because the comma clears so_digitos.
    if (so_digitos && !digitos.empty() && digitos.size() <= 15) {
      f += " OR rol = ?";
      p.push_back(static_cast<int64_t>(std::stoll(digitos)));
    }
    // Works on a copy so the currency prefix can go: "R$ 45.90" loses two characters, is trimmed
    // to "45.90" and is then parsed as cents.
    std::string valor = busca;
    if (valor.rfind("R$", 0) == 0) valor = domain::trim(valor.substr(2));
    if (auto cents = domain::parse_cents_text(valor)) {
      f += " OR valor_cents = ?";
      p.push_back(*cents);
    }
    where.and_(f, std::move(p));
  }
  if (!filtro.busca.empty()) return page_as(db, kColunas, "pagamento_transacoes", where, paging, from_row);

  // Without a search: the total from the kept counts, and the page's ids from the index of its
  // order, which holds the filters (SQLite, planning without statistics, is told which one).
  Pagina out;
  // Adds up the count rows that match the filters. SUM over no rows is null, so COALESCE turns a
  // company without payments into 0.
  out.total = db.scalar_i64("SELECT COALESCE(SUM(total), 0) FROM pagamento_contagens WHERE " + where.sql, where.args);
  const bool sqlite = db.dialect() == Dialect::Sqlite;
  std::string origem = " FROM pagamento_transacoes";
  // The trailing space makes the prefix match the whole column name followed by its direction. Any
  // other order, or another database, leaves the choice of index to the planner.
  if (sqlite && paging.order_by.starts_with("dta_transacao "))
    origem += " INDEXED BY ix_pagamento_transacoes_recentes";
  else if (sqlite && paging.order_by.starts_with("valor_cents "))
    origem += " INDEXED BY ix_pagamento_transacoes_valor";
  // The page's rows by their key: an index that serves the order would walk every transaction.
  const std::string linhas = sqlite ? " FROM pagamento_transacoes INDEXED BY sqlite_autoindex_pagamento_transacoes_1"
                                    : " FROM pagamento_transacoes";
  // The filter values come first, then limit and offset, matching the placeholders of the inner
  // query; the outer one adds none.
  Params args = where.args;
  args.push_back(paging.limit);
  args.push_back(paging.offset);
  // The inner query picks just the page's ids and the outer one fetches those rows. The order is
  // repeated outside because IN does not preserve the order of the subquery.
  for (auto& r :
       db.query(std::string("SELECT ") + kColunas + linhas + " WHERE id IN (SELECT id" + origem + " WHERE " +
                    where.sql + " ORDER BY " + paging.order_by + " LIMIT ? OFFSET ?) ORDER BY " + paging.order_by,
                args))
    out.itens.push_back(from_row(r));
  return out;
}

// The company is part of the condition, so another company's id looks the same as one that does
// not exist.
std::optional<Transacao> find(Db& db, int64_t empresa, const std::string& id) {
  return one(db, selecionar("WHERE id = ? AND empresa_id = ?"), {id, empresa});
}

std::optional<Transacao> find_any(Db& db, const std::string& id) { return one(db, selecionar("WHERE id = ?"), {id}); }

std::optional<Transacao> find_by_txid(Db& db, const std::string& txid) {
  return one(db, selecionar("WHERE txid = ?"), {txid});
}

// The id breaks ties between charges created in the same millisecond, so the order is stable
// between calls.
std::vector<Transacao> open_of_order(Db& db, int64_t empresa, int64_t rol) {
  return many(db,
              selecionar("WHERE empresa_id = ? AND rol = ? AND status IN ('PENDENTE', 'PROCESSANDO') "
                         "ORDER BY criada_ms, id"),
              {empresa, rol});
}

std::optional<Transacao> latest_open_pix(Db& db, int64_t empresa, int64_t rol) {
  return one(db,
             selecionar("WHERE empresa_id = ? AND rol = ? AND forma_pagamento = 'PIX' "
                        "AND status IN ('PENDENTE', 'PROCESSANDO') ORDER BY criada_ms DESC, id DESC LIMIT 1"),
             {empresa, rol});
}

std::vector<Transacao> open_charges(Db& db, int64_t limit) {
  return many(db, selecionar("WHERE status IN ('PENDENTE', 'PROCESSANDO') ORDER BY criada_ms LIMIT ?"), {limit});
}

// With approved rows of 3000 and 1500 and a pending one of 500 the result is 4500; refunding the
// 1500 brings it to 3000. An order with no approved payment gives 0.
int64_t paid_cents(Db& db, int64_t empresa, int64_t rol) {
  return db.scalar_i64(
      "SELECT COALESCE(SUM(valor_cents), 0) FROM pagamento_transacoes "
      "WHERE empresa_id = ? AND rol = ? AND status = 'APROVADO'",
      {empresa, rol});
}

void insert(Db& db, const Transacao& t) {
  db.exec(
      "INSERT INTO pagamento_transacoes (id, empresa_id, rol, cod_cliente, valor_cents, "
      "forma_pagamento, bandeira, parcelas, status, dta_transacao, criada_ms, dta_confirmacao, "
      "txid, qr_code_texto, id_transacao_externa, metadados, updated_by, updated_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {t.id, t.empresa_id, opt(t.rol), opt(t.cod_cliente), t.valor_cents, t.forma_pagamento, opt(t.bandeira),
       t.parcelas, t.status, t.dta_transacao, t.criada_ms, opt(t.dta_confirmacao), opt(t.txid), opt(t.qr_code_texto),
       opt(t.id_transacao_externa), opt(t.metadados), t.updated_by ? Value(*t.updated_by) : Value(nullptr),
       t.dta_transacao});
}

// The status test and the change are one statement, so of two callers racing on the same charge
// only one gets 1. The note replaces the whole metadados value.
int64_t cancel_open(Db& db, const std::string& id, const std::string& metadados, const std::string& autor,
                    const std::string& quando) {
  return db.exec(
      "UPDATE pagamento_transacoes SET status = 'CANCELADO', metadados = ?, updated_by = ?, updated_at = ? "
      "WHERE id = ? AND status IN ('PENDENTE', 'PROCESSANDO')",
      {metadados, autor, quando, id});
}

// Unlike cancel_open, this leaves metadados as stored.
int64_t close_open(Db& db, const std::string& id, const std::string& status, const std::string& autor,
                   const std::string& quando) {
  return db.exec(
      "UPDATE pagamento_transacoes SET status = ?, updated_by = ?, updated_at = ? "
      "WHERE id = ? AND status IN ('PENDENTE', 'PROCESSANDO')",
      {status, autor, quando, id});
}

// `status_atual` is the status the caller read before deciding; if the row has moved since,
// nothing changes and the answer is 0. Missing or empty references keep the stored ones through
// COALESCE, but metadados is overwritten, with null when absent, so pass the full text to keep it.
int64_t confirm(Db& db, const std::string& id, const std::string& status_atual, const Confirmacao& c,
                const std::string& autor, const std::string& quando) {
  return db.exec(
      "UPDATE pagamento_transacoes SET status = ?, dta_confirmacao = ?, "
      "nsu_transacao = COALESCE(?, nsu_transacao), codigo_autorizacao = COALESCE(?, codigo_autorizacao), "
      "id_transacao_externa = COALESCE(?, id_transacao_externa), metadados = ?, updated_by = ?, updated_at = ? "
      "WHERE id = ? AND status = ?",
      {c.status, c.dta_confirmacao, opt(c.nsu_transacao), opt(c.codigo_autorizacao), opt(c.id_transacao_externa),
       c.metadados ? Value(*c.metadados) : Value(nullptr), autor, quando, id, status_atual});
}

// The confirmed amount replaces the charged one, and paid_cents then counts it: a charge of 5000
// approved for 4500 adds 4500. `quando` serves as both confirmation and update time.
int64_t approve_open(Db& db, const std::string& id, int64_t valor_cents, const std::string& metadados,
                     const std::string& autor, const std::string& quando) {
  return db.exec(
      "UPDATE pagamento_transacoes SET status = 'APROVADO', valor_cents = ?, dta_confirmacao = ?, "
      "metadados = ?, updated_by = ?, updated_at = ? "
      "WHERE id = ? AND status IN ('PENDENTE', 'PROCESSANDO')",
      {valor_cents, quando, metadados, autor, quando, id});
}

// A repeated refund finds the row already ESTORNADO and answers 0, so a caller can tie any
// follow-up to an answer of 1. The amount stays on the row.
int64_t refund(Db& db, const std::string& id, const std::string& autor, const std::string& quando) {
  return db.exec(
      "UPDATE pagamento_transacoes SET status = 'ESTORNADO', updated_by = ?, updated_at = ? "
      "WHERE id = ? AND status = 'APROVADO'",
      {autor, quando, id});
}

// Deleted orders are returned too, with `ativo` false; the caller decides whether they may still
// be paid.
std::optional<Pedido> lock_order(Db& db, int64_t empresa, int64_t rol) {
  // A no-op UPDATE with RETURNING: takes the row lock on PostgreSQL and reads the row as it
  // stands after any payment that held the lock before.
  auto r = db.one(
      "UPDATE pedidos SET flg_situacao_pagamento = flg_situacao_pagamento WHERE empresa_id = ? AND rol = ? "
      "RETURNING rol, cod_cliente, valor_total_cents, flg_situacao_pedido, flg_situacao_pagamento, is_active",
      {empresa, rol});
  if (!r) return std::nullopt;
  return pedido_from_row(*r, empresa);
}

// The row may change right after this read, so a decision that leads to a write belongs with
// lock_order instead.
std::optional<Pedido> read_order(Db& db, int64_t empresa, int64_t rol) {
  auto r = db.one(
      "SELECT rol, cod_cliente, valor_total_cents, flg_situacao_pedido, flg_situacao_pagamento, is_active "
      "FROM pedidos WHERE empresa_id = ? AND rol = ?",
      {empresa, rol});
  if (!r) return std::nullopt;
  return pedido_from_row(*r, empresa);
}

// `anterior` goes only into the history entry and is not compared with the row, so take it from
// lock_order in the same transaction; that also makes the flag and its history entry commit
// together.
void set_payment_situation(Db& db, int64_t empresa, int64_t rol, char anterior, char nova, const std::string& usuario,
                           const std::string& observacao, const std::string& quando) {
  db.exec(
      "UPDATE pedidos SET flg_situacao_pagamento = ?, updated_at = ?, updated_by = ? "
      "WHERE empresa_id = ? AND rol = ?",
      {std::string(1, nova), quando, usuario, empresa, rol});
  pedido_historico::registrar(db, empresa, rol, "STATUS_PAGAMENTO", std::string(1, anterior), std::string(1, nova),
                              usuario, observacao, quando);
}

// The delta is bound twice, once to add and once to test the result. From a balance of 1000, -1000
// leaves 0 and returns true, while -1500 would give -500, matches no row and returns false.
bool add_credits(Db& db, int64_t empresa, int64_t cod_cliente, int64_t delta) {
  return db.exec(
             "UPDATE clientes SET creditos_cents = creditos_cents + ? "
             "WHERE empresa_id = ? AND cod_cliente = ? AND creditos_cents + ? >= 0",
             {delta, empresa, cod_cliente, delta}) == 1;
}

// nullopt means the customer does not exist, which differs from an existing customer with a
// balance of 0.
std::optional<int64_t> credits(Db& db, int64_t empresa, int64_t cod_cliente) {
  auto r =
      db.one("SELECT creditos_cents FROM clientes WHERE empresa_id = ? AND cod_cliente = ?", {empresa, cod_cliente});
  if (!r) return std::nullopt;
  return r->i64("creditos_cents");
}

// The key alone decides whether a receiver exists; a missing name or city becomes empty text, so
// callers must expect blanks there.
std::optional<RecebedorPix> pix_receiver(Db& db, int64_t empresa) {
  auto chave = get_setting(db, empresa, "pix.chave");
  if (!chave) return std::nullopt;
  return RecebedorPix{*chave, get_setting(db, empresa, "pix.nome").value_or(""),
                      get_setting(db, empresa, "pix.cidade").value_or("")};
}

// Uses the same three setting names that pix_receiver reads, so a rename has to be made in both.
void set_pix_receiver(Db& db, int64_t empresa, const RecebedorPix& r) {
  set_setting(db, empresa, "pix.chave", r.chave);
  set_setting(db, empresa, "pix.nome", r.nome);
  set_setting(db, empresa, "pix.cidade", r.cidade);
}

}  // namespace tw::store::pagamentos
