/*
 * Stores and reads price tables and their product prices with SQL run on the Db the caller passes
 * in, keeping no state between calls. Single tables and pages of them go through one shared column
 * list and row mapper, while find alone adds the product prices with a second query. Writes are
 * split in two: insert and update handle the table's own fields, and replace_prices swaps its
 * product rows and stamps the table again. Functions that take a company filter on it; those that
 * take only the table key rely on the caller having established whose table it is.
 */
#include "store/tabelacoes_repo.h"

namespace tw::store::tabelacoes {

namespace {

constexpr const char* kCols =
    "cod_tabelacao, des_tabelacao, flg_tipo, preco_total_kg_cents, observacao, is_active, created_at, updated_at, "
    "updated_by";

// Values are placed by position, so their order must follow the fields of Tabela, and each name
// read must appear in kCols. The product list starts empty.
Tabela from_row(const Row& r) {
  return {r.i64("cod_tabelacao"), r.str("des_tabelacao"),
          r.str("flg_tipo"),      r.opt_i64("preco_total_kg_cents"),
          r.str("observacao"),    r.str("is_active"),
          r.str("created_at"),    r.str("updated_at"),
          r.str("updated_by"),    {}};
}

// An absent price is bound as SQL NULL, which keeps "no price" distinct from a price of 0 cents.
Value opt(const std::optional<int64_t>& v) { return v ? Value(*v) : Value(nullptr); }

}  // namespace

std::optional<Tabela> find(Db& db, int64_t empresa, int64_t cod) {
  auto r = db.one(std::string("SELECT ") + kCols + " FROM tabelacoes WHERE empresa_id = ? AND cod_tabelacao = ?",
                  {empresa, cod});
  if (!r) return std::nullopt;
  Tabela t = from_row(*r);
  // The company was already checked by the first query, so the table key is enough here. The inner
  // join drops price rows whose product does not exist, and the product key settles the order of
  // equal descriptions.
  for (auto& p :
       db.query("SELECT tp.cod_produto, tp.preco_cents, p.des_produto, p.preco_padrao_cents FROM tabelacao_produtos tp "
                "JOIN produtos p ON p.cod_produto = tp.cod_produto WHERE tp.cod_tabelacao = ? "
                "ORDER BY LOWER(p.des_produto), tp.cod_produto",
                {cod}))
    t.produtos.push_back(
        {p.i64("cod_produto"), p.str("des_produto"), p.i64("preco_cents"), p.opt_i64("preco_padrao_cents")});
  return t;
}

bool exists(Db& db, int64_t empresa, int64_t cod) {
  return db.one("SELECT 1 AS x FROM tabelacoes WHERE empresa_id = ? AND cod_tabelacao = ?", {empresa, cod}).has_value();
}

Pagina list(Db& db, int64_t empresa, const Filtro& f, const PageRequest& paging) {
  Where where("empresa_id = ?", {empresa});
  if (!f.busca.empty()) {
    // The OR added below must stay grouped when joined to the company condition, because AND binds
    // tighter than OR in SQL.
    std::string piece = "LOWER(des_tabelacao) LIKE ? ESCAPE '\\'";
    Params args{like_contains(f.busca)};
    // At most 17 digits are accepted, and 99999999999999999 fits in int64_t, so stoll cannot
    // overflow. Searching "12" finds descriptions containing 12 as well as table 12.
    if (f.busca.find_first_not_of("0123456789") == std::string::npos && f.busca.size() < 18) {
      piece += " OR cod_tabelacao = ?";
      args.push_back(static_cast<int64_t>(std::stoll(f.busca)));
    }
    where.and_(piece, std::move(args));
  }
  if (!f.is_active.empty()) where.and_("is_active = ?", {f.is_active});
  if (!f.flg_tipo.empty()) where.and_("flg_tipo = ?", {f.flg_tipo});
  return page_as(db, kCols, "tabelacoes", where, paging, from_row);
}

std::optional<int64_t> first_active(Db& db, int64_t empresa) {
  auto r = db.one(
      "SELECT cod_tabelacao FROM tabelacoes WHERE empresa_id = ? AND is_active = 'Y' ORDER BY cod_tabelacao LIMIT 1",
      {empresa});
  if (!r) return std::nullopt;
  return r->i64("cod_tabelacao");
}

std::vector<Tabela> active(Db& db, int64_t empresa) {
  std::vector<Tabela> out;
  for (auto& r : db.query("SELECT cod_tabelacao, des_tabelacao, flg_tipo FROM tabelacoes WHERE empresa_id = ? AND "
                          "is_active = 'Y' ORDER BY LOWER(des_tabelacao), cod_tabelacao",
                          {empresa})) {
    // Only these three fields are loaded; the rest keep their defaults, so an empty is_active here
    // does not mean inactive.
    Tabela t;
    t.cod_tabelacao = r.i64("cod_tabelacao");
    t.des_tabelacao = r.str("des_tabelacao");
    t.flg_tipo = r.str("flg_tipo");
    out.push_back(std::move(t));
  }
  return out;
}

int64_t insert(Db& db, int64_t empresa, const catalogo::Tabelacao& t, const std::string& quando,
               const std::string& autor) {
  // RETURNING turns the insert into a one-row query that yields the new key. Both timestamps start
  // out equal.
  return db
      .one(
          "INSERT INTO tabelacoes (empresa_id, des_tabelacao, flg_tipo, preco_total_kg_cents, observacao, "
          "is_active, created_at, updated_at, updated_by) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING cod_tabelacao",
          {empresa, t.desTabelacao, t.flgTipo, opt(t.precoTotalKgCents), t.observacao, std::string(t.ativo ? "Y" : "N"),
           quando, quando, autor})
      ->i64("cod_tabelacao");
}

int64_t update(Db& db, int64_t empresa, int64_t cod, const catalogo::Tabelacao& t, const std::string& quando,
               const std::string& autor) {
  // Neither created_at nor the product prices change here.
  return db.exec(
      "UPDATE tabelacoes SET des_tabelacao = ?, flg_tipo = ?, preco_total_kg_cents = ?, observacao = ?, "
      "is_active = ?, updated_at = ?, updated_by = ? WHERE empresa_id = ? AND cod_tabelacao = ?",
      {t.desTabelacao, t.flgTipo, opt(t.precoTotalKgCents), t.observacao, std::string(t.ativo ? "Y" : "N"), quando,
       autor, empresa, cod});
}

int64_t customers_linked(Db& db, int64_t cod) {
  return db.scalar_i64("SELECT COUNT(*) FROM cliente_tabelacoes WHERE cod_tabelacao = ?", {cod});
}

bool used_in_orders(Db& db, int64_t empresa, int64_t cod) {
  return db.one("SELECT 1 AS x FROM pedidos WHERE empresa_id = ? AND cod_tabelacao = ? LIMIT 1", {empresa, cod})
      .has_value();
}

void remove(Db& db, int64_t empresa, int64_t cod) {
  // Price rows go first so that none is left pointing at a deleted table. Neither linked customers
  // nor orders are checked.
  db.exec("DELETE FROM tabelacao_produtos WHERE cod_tabelacao = ?", {cod});
  db.exec("DELETE FROM tabelacoes WHERE empresa_id = ? AND cod_tabelacao = ?", {empresa, cod});
}

void replace_prices(Db& db, int64_t cod, const std::vector<catalogo::PrecoProduto>& precos, const std::string& quando,
                    const std::string& autor) {
  // Clearing first lets a product that stays be inserted again: with 1 and 2 stored, a list of 2
  // and 3 leaves exactly 2 and 3. An empty list leaves no prices. No transaction is opened here,
  // so the caller must hold one for the steps to succeed or fail together.
  db.exec("DELETE FROM tabelacao_produtos WHERE cod_tabelacao = ?", {cod});
  for (auto& p : precos)
    db.exec("INSERT INTO tabelacao_produtos (cod_tabelacao, cod_produto, preco_cents) VALUES (?, ?, ?)",
            {cod, p.codProduto, p.precoCents});
  db.exec("UPDATE tabelacoes SET updated_at = ?, updated_by = ? WHERE cod_tabelacao = ?", {quando, autor, cod});
}

}  // namespace tw::store::tabelacoes
