/*
 * Reads and writes the products of a company with parameterised SQL, turning rows into Produto
 * through one column list and one mapper shared by the single read and the paged list. Optional
 * prices travel as SQL NULL. No function opens a transaction, so a caller that needs several steps
 * to hold together must begin one.
 */
#include "store/produtos_repo.h"

namespace tw::store::produtos {

namespace {

// from_row reads these columns by name, so a column added there must be added here too.
constexpr const char* kCols =
    "cod_produto, des_produto, preco_padrao_cents, url_imagem, marca, is_active, created_at, updated_at, updated_by";

Produto from_row(const Row& r) {
  return {r.i64("cod_produto"), r.str("des_produto"), r.opt_i64("preco_padrao_cents"),
          r.str("url_imagem"),  r.str("marca"),       r.str("is_active"),
          r.str("created_at"),  r.str("updated_at"),  r.str("updated_by")};
}

Value opt(const std::optional<int64_t>& v) { return v ? Value(*v) : Value(nullptr); }

}  // namespace

std::optional<Produto> find(Db& db, int64_t empresa, int64_t cod) {
  auto r = db.one(std::string("SELECT ") + kCols + " FROM produtos WHERE empresa_id = ? AND cod_produto = ?",
                  {empresa, cod});
  if (!r) return std::nullopt;
  return from_row(*r);
}

bool exists(Db& db, int64_t empresa, int64_t cod) {
  return db.one("SELECT 1 AS x FROM produtos WHERE empresa_id = ? AND cod_produto = ?", {empresa, cod}).has_value();
}

Pagina list(Db& db, int64_t empresa, const Filtro& f, const PageRequest& paging) {
  Where where("empresa_id = ?", {empresa});
  if (!f.busca.empty()) {
    std::string piece = "LOWER(des_produto) LIKE ? ESCAPE '\\'";
    Params args{like_contains(f.busca)};
    // A search made only of digits also matches the product key: "123" finds descriptions
    // containing 123 as well as product 123. The limit of 17 digits keeps std::stoll within int64,
    // whose largest value has 19; longer numbers are searched as text only.
    if (f.busca.find_first_not_of("0123456789") == std::string::npos && f.busca.size() < 18) {
      piece += " OR cod_produto = ?";
      args.push_back(static_cast<int64_t>(std::stoll(f.busca)));
    }
    where.and_(piece, std::move(args));
  }
  if (!f.descricao.empty()) where.and_("LOWER(des_produto) LIKE ? ESCAPE '\\'", {like_contains(f.descricao)});
  if (!f.is_active.empty()) where.and_("is_active = ?", {f.is_active});
  return page_as(db, kCols, "produtos", where, paging, from_row);
}

int64_t insert(Db& db, int64_t empresa, const catalogo::Produto& p, const std::string& quando,
               const std::string& autor) {
  // RETURNING hands back the generated key in the same statement. The creation and update times
  // start equal, both from `quando`.
  return db
      .one(
          "INSERT INTO produtos (empresa_id, des_produto, preco_padrao_cents, url_imagem, marca, is_active, "
          "created_at, updated_at, updated_by) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING cod_produto",
          {empresa, p.desProduto, opt(p.precoPadraoCents), p.urlImagem, p.marca, std::string(p.ativo ? "Y" : "N"),
           quando, quando, autor})
      ->i64("cod_produto");
}

int64_t update(Db& db, int64_t empresa, int64_t cod, const catalogo::Produto& p, const std::string& quando,
               const std::string& autor) {
  return db.exec(
      "UPDATE produtos SET des_produto = ?, preco_padrao_cents = ?, url_imagem = ?, marca = ?, is_active = ?, "
      "updated_at = ?, updated_by = ? WHERE empresa_id = ? AND cod_produto = ?",
      {p.desProduto, opt(p.precoPadraoCents), p.urlImagem, p.marca, std::string(p.ativo ? "Y" : "N"), quando, autor,
       empresa, cod});
}

// Stops at the first order line found. remove() does not ask this itself.
bool used_in_orders(Db& db, int64_t cod) {
  return db.one("SELECT 1 AS x FROM pedido_itens WHERE cod_produto = ? LIMIT 1", {cod}).has_value();
}

void remove(Db& db, int64_t empresa, int64_t cod) {
  // The price table rows go first, so none is left pointing at a product already deleted. These
  // are two statements, atomic only inside the caller's transaction.
  db.exec("DELETE FROM tabelacao_produtos WHERE cod_produto = ?", {cod});
  db.exec("DELETE FROM produtos WHERE empresa_id = ? AND cod_produto = ?", {empresa, cod});
}

}  // namespace tw::store::produtos
