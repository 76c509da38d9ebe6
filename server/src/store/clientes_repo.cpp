/*
 * Reads and writes customers, their addresses and their price-table links with plain SQL. Reads
 * turn rows into the store structs, where flags stay as 'Y' or 'N' text; writes take the catalogo
 * structs and convert their booleans with yn. Searching relies on digit-only copies of the
 * telephones, which insert and update refresh from the same input. No function here opens a
 * transaction, so a caller that needs several statements to succeed or fail together must open
 * one.
 */
#include "store/clientes_repo.h"

#include "domain/documento.h"

namespace tw::store::clientes {

namespace {

// Shared by find and list. It must name every column that from_row reads.
constexpr const char* kCols =
    "cod_cliente, nome, flg_tipo_cliente, cpf, cnpj, dta_nascimento, telefone, celular, email, creditos_cents, "
    "is_active, created_at, updated_at, updated_by";

// The fields are filled by position, so this order must match the declaration of Cliente. Two
// swapped strings would still compile.
Cliente from_row(const Row& r) {
  return {r.i64("cod_cliente"), r.str("nome"),           r.str("flg_tipo_cliente"), r.str("cpf"),
          r.str("cnpj"),        r.str("dta_nascimento"), r.str("telefone"),         r.str("celular"),
          r.str("email"),       r.i64("creditos_cents"), r.str("is_active"),        r.str("created_at"),
          r.str("updated_at"),  r.str("updated_by")};
}

std::string yn(bool b) { return b ? "Y" : "N"; }

// Name, e-mail and telephones hold the text; documents and telephones' digits hold the digits.
void search(Where& where, const std::string& busca, bool with_email_and_phones) {
  // An empty search adds no condition, so the other filters alone decide.
  if (busca.empty()) return;
  auto like = like_contains(busca);
  // Alternatives are joined with OR into one condition. Each added placeholder needs its argument
  // appended in the same order: a full search with digits ends with 4 text and 4 digit arguments,
  // a reduced one with 1 and 3.
  std::string piece = "LOWER(nome) LIKE ? ESCAPE '\\'";
  Params args{like};
  if (with_email_and_phones) {
    piece += " OR LOWER(email) LIKE ? ESCAPE '\\' OR telefone LIKE ? ESCAPE '\\' OR celular LIKE ? ESCAPE '\\'";
    args.insert(args.end(), {like, like, like});
  }
  // Typing "(11) 98765" looks for 1198765 in the digit columns, whatever punctuation was stored.
  // Text without digits skips this block, since a pattern made from nothing could match every
  // customer.
  if (auto dig = documento::soDigitos(busca); !dig.empty()) {
    auto ld = like_contains(dig);
    piece += " OR cpf LIKE ? ESCAPE '\\' OR cnpj LIKE ? ESCAPE '\\' OR celular_digitos LIKE ? ESCAPE '\\'";
    args.insert(args.end(), {ld, ld, ld});
    if (with_email_and_phones) {
      piece += " OR telefone_digitos LIKE ? ESCAPE '\\'";
      args.push_back(ld);
    }
  }
  where.and_(piece, std::move(args));
}

}  // namespace

// The company is part of the condition, so another company's customer gives nullopt just like an
// unknown key.
std::optional<Cliente> find(Db& db, int64_t empresa, int64_t cod) {
  auto r = db.one(std::string("SELECT ") + kCols + " FROM clientes WHERE empresa_id = ? AND cod_cliente = ?",
                  {empresa, cod});
  if (!r) return std::nullopt;
  return from_row(*r);
}

// Inactive addresses are returned too; only those marked excluido are left out. The fields are
// filled in the order Endereco declares them.
std::vector<Endereco> addresses(Db& db, int64_t cod) {
  std::vector<Endereco> out;
  for (auto& e :
       db.query("SELECT * FROM enderecos WHERE cod_cliente = ? AND excluido = 'N' ORDER BY cod_endereco", {cod}))
    out.push_back({e.i64("cod_endereco"), e.str("cep"), e.str("logradouro"), e.str("numero"), e.str("bairro"),
                   e.str("cidade"), e.str("uf"), e.str("complemento"), e.str("flg_endereco_padrao"),
                   e.str("is_active")});
  return out;
}

// The join adds each table's description and type to the link; inactive price tables are not
// filtered out.
std::vector<Vinculo> links(Db& db, int64_t cod) {
  std::vector<Vinculo> out;
  for (auto& t :
       db.query("SELECT ct.cod_tabelacao, ct.flg_padrao, t.des_tabelacao, t.flg_tipo FROM cliente_tabelacoes ct "
                "JOIN tabelacoes t ON t.cod_tabelacao = ct.cod_tabelacao WHERE ct.cod_cliente = ? "
                "ORDER BY ct.cod_tabelacao",
                {cod}))
    out.push_back({t.i64("cod_tabelacao"), t.str("flg_padrao"), t.str("des_tabelacao"), t.str("flg_tipo")});
  return out;
}

// Each filter left empty is skipped, so a default Filtro lists all of the company's customers,
// page by page.
Pagina list(Db& db, int64_t empresa, const Filtro& f, const PageRequest& paging) {
  Where where("empresa_id = ?", {empresa});
  search(where, f.busca, true);
  if (!f.flg_tipo.empty()) where.and_("flg_tipo_cliente = ?", {f.flg_tipo});
  if (!f.is_active.empty()) where.and_("is_active = ?", {f.is_active});
  return page_as(db, kCols, "clientes", where, paging, from_row);
}

Pagina list_active(Db& db, int64_t empresa, const std::string& busca, const PageRequest& paging) {
  Where where("empresa_id = ? AND is_active = 'Y'", {empresa});
  search(where, busca, false);
  // Needs its own mapping because from_row reads columns not selected here. The other fields keep
  // their defaults: a creditos_cents of 0 in this result says nothing about the real balance.
  return page_as(db, "cod_cliente, nome, flg_tipo_cliente, cpf, cnpj", "clientes", where, paging, [](const Row& r) {
    Cliente c;
    c.cod_cliente = r.i64("cod_cliente");
    c.nome = r.str("nome");
    c.flg_tipo_cliente = r.str("flg_tipo_cliente");
    c.cpf = r.str("cpf");
    c.cnpj = r.str("cnpj");
    return c;
  });
}

// Returns the generated key. Creation and update times both start as quando, and the digit columns
// are derived here so that search can find the new customer.
int64_t insert(Db& db, int64_t empresa, const catalogo::Cliente& c, const std::string& quando,
               const std::string& autor) {
  return db
      .one(
          "INSERT INTO clientes (empresa_id, nome, flg_tipo_cliente, cpf, cnpj, dta_nascimento, telefone, celular, "
          "email, creditos_cents, is_active, telefone_digitos, celular_digitos, created_at, updated_at, updated_by) "
          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING cod_cliente",
          {empresa, c.nome, c.flgTipoCliente, c.cpf, c.cnpj, c.dtaNascimento, c.telefone, c.celular, c.email,
           c.creditosCents, yn(c.ativo), documento::soDigitos(c.telefone), documento::soDigitos(c.celular), quando,
           quando, autor})
      ->i64("cod_cliente");
}

// The digit columns must change together with the telephones, or search would go on matching the
// old numbers. The creation time is left alone.
int64_t update(Db& db, int64_t empresa, int64_t cod, const catalogo::Cliente& c, const std::string& quando,
               const std::string& autor) {
  return db.exec(
      "UPDATE clientes SET nome = ?, flg_tipo_cliente = ?, cpf = ?, cnpj = ?, dta_nascimento = ?, telefone = ?, "
      "celular = ?, email = ?, is_active = ?, telefone_digitos = ?, celular_digitos = ?, updated_at = ?, "
      "updated_by = ? WHERE empresa_id = ? AND cod_cliente = ?",
      {c.nome, c.flgTipoCliente, c.cpf, c.cnpj, c.dtaNascimento, c.telefone, c.celular, c.email, yn(c.ativo),
       documento::soDigitos(c.telefone), documento::soDigitos(c.celular), quando, autor, empresa, cod});
}

// Uses the same excluido filter as addresses, so a hidden address does not count as an existing
// one.
std::set<int64_t> address_ids(Db& db, int64_t cod) {
  std::set<int64_t> out;
  for (auto& r : db.query("SELECT cod_endereco FROM enderecos WHERE cod_cliente = ? AND excluido = 'N'", {cod}))
    out.insert(r.i64("cod_endereco"));
  return out;
}

// Selects by address key alone, so the caller must already know that the key belongs to the right
// customer. It leaves excluido untouched: editing a hidden address does not bring it back.
void update_address(Db& db, const catalogo::Endereco& e) {
  db.exec(
      "UPDATE enderecos SET cep = ?, logradouro = ?, numero = ?, bairro = ?, cidade = ?, uf = ?, "
      "complemento = ?, flg_endereco_padrao = ?, is_active = ? WHERE cod_endereco = ?",
      {e.cep, e.logradouro, e.numero, e.bairro, e.cidade, e.uf, e.complemento, yn(e.padrao), yn(e.ativo),
       e.codEndereco});
}

// excluido is not listed, so a new row takes that column's default.
void insert_address(Db& db, int64_t empresa, int64_t cod, const catalogo::Endereco& e) {
  db.exec(
      "INSERT INTO enderecos (cod_cliente, empresa_id, cep, logradouro, numero, bairro, cidade, uf, "
      "complemento, flg_endereco_padrao, is_active) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {cod, empresa, e.cep, e.logradouro, e.numero, e.bairro, e.cidade, e.uf, e.complemento, yn(e.padrao),
       yn(e.ativo)});
}

// Only the presence of a row matters, not its value. The pair of arguments is repeated because
// each half of the UNION has its own placeholders.
bool address_in_use(Db& db, int64_t empresa, int64_t id) {
  return db
      .one(
          "SELECT 1 AS x FROM pedidos WHERE empresa_id = ? AND cod_endereco = ? "
          "UNION ALL SELECT 1 AS x FROM pedido_entregas WHERE empresa_id = ? AND cod_endereco = ?",
          {empresa, id, empresa, id})
      .has_value();
}

// The row stays, so orders and deliveries that point at it still resolve. Clearing both flags
// keeps a hidden address from remaining the customer's default or an active one.
void hide_address(Db& db, int64_t id) {
  db.exec("UPDATE enderecos SET excluido = 'Y', flg_endereco_padrao = 'N', is_active = 'N' WHERE cod_endereco = ?",
          {id});
}

void delete_address(Db& db, int64_t id) { db.exec("DELETE FROM enderecos WHERE cod_endereco = ?", {id}); }

// Removes the old links before adding the new ones, so an empty list leaves the customer with
// none. Run it inside a transaction: a failed insert would otherwise leave the set incomplete.
void replace_links(Db& db, int64_t empresa, int64_t cod, const std::vector<catalogo::Vinculo>& tabelas) {
  db.exec("DELETE FROM cliente_tabelacoes WHERE cod_cliente = ?", {cod});
  for (auto& t : tabelas)
    db.exec("INSERT INTO cliente_tabelacoes (cod_cliente, cod_tabelacao, empresa_id, flg_padrao) VALUES (?, ?, ?, ?)",
            {cod, t.codTabelacao, empresa, yn(t.padrao)});
}

// Counts orders in any state, since there is no filter on status or activity; LIMIT 1 stops at the
// first match.
bool has_orders(Db& db, int64_t empresa, int64_t cod) {
  return db.one("SELECT 1 AS x FROM pedidos WHERE empresa_id = ? AND cod_cliente = ? LIMIT 1", {empresa, cod})
      .has_value();
}

// Likewise matches payments of any status, refunded ones included.
bool has_payments(Db& db, int64_t empresa, int64_t cod) {
  return db
      .one("SELECT 1 AS x FROM pagamento_transacoes WHERE empresa_id = ? AND cod_cliente = ? LIMIT 1", {empresa, cod})
      .has_value();
}

// Links and addresses go first because they refer to the customer. If a later delete fails, only a
// surrounding transaction brings back the rows already deleted.
void remove(Db& db, int64_t empresa, int64_t cod) {
  db.exec("DELETE FROM cliente_tabelacoes WHERE cod_cliente = ?", {cod});
  db.exec("DELETE FROM enderecos WHERE cod_cliente = ?", {cod});
  db.exec("DELETE FROM clientes WHERE empresa_id = ? AND cod_cliente = ?", {empresa, cod});
}

}  // namespace tw::store::clientes
