// /api/Produtos/v1: the garments and items the shop handles.
#include <map>

#include "domain/catalogo.h"
#include "domain/clock.h"
#include "domain/money.h"
#include "http/api.h"

namespace tw::api::produtos {
namespace {

using http::Ctx;
using http::json;
using store::Params;

std::string quem(const Ctx& c) { return c.user_name.empty() ? c.username : c.user_name; }

constexpr const char* kCols =
    "cod_produto, des_produto, preco_padrao_cents, url_imagem, marca, is_active, created_at, updated_at, updated_by";

json produto_json(const store::Row& r) {
    auto preco = r.opt_i64("preco_padrao_cents");
    return {{"codProduto", r.i64("cod_produto")},
            {"desProduto", r.str("des_produto")},
            {"precoPadrao", preco ? domain::reais(*preco) : json(nullptr)},
            {"urlImagem", r.str("url_imagem")},
            {"marca", r.str("marca")},
            {"isActive", r.str("is_active")},
            {"createdAt", r.str("created_at")},
            {"updatedAt", r.str("updated_at")},
            {"updatedBy", r.str("updated_by")}};
}

std::optional<json> carregar(store::Db& db, int64_t empresa, int64_t cod) {
    auto r = db.one(std::string("SELECT ") + kCols + " FROM produtos WHERE empresa_id = ? AND cod_produto = ?", {empresa, cod});
    if (!r) return std::nullopt;
    return produto_json(*r);
}

Params valor(const std::optional<int64_t>& v) { return {v ? store::Value(*v) : store::Value(nullptr)}; }

void listar(Ctx& c) {
    static const std::map<std::string, std::string> ordem = {
        {"codProduto", "cod_produto"}, {"desProduto", "LOWER(des_produto)"}, {"precoPadrao", "preco_padrao_cents"},
        {"isActive", "is_active"}, {"createdAt", "created_at"}};
    auto q = http::parse_list_query(c, ordem);
    std::string where = " WHERE empresa_id = ?";
    Params p{c.empresa_id};
    if (!q.filter.empty()) {
        where += " AND (LOWER(des_produto) LIKE ? ESCAPE '\\'";
        p.push_back(http::like_contains(q.filter));
        if (q.filter.find_first_not_of("0123456789") == std::string::npos && q.filter.size() < 18) {
            where += " OR cod_produto = ?";
            p.push_back(static_cast<int64_t>(std::stoll(q.filter)));
        }
        where += ")";
    }
    if (auto d = http::trim(c.query("desProduto")); !d.empty()) {
        where += " AND LOWER(des_produto) LIKE ? ESCAPE '\\'";
        p.push_back(http::like_contains(d));
    }
    if (auto a = c.query("isActive"); !a.empty()) { where += " AND is_active = ?"; p.push_back(a); }
    auto& db = c.db();
    int64_t total = db.scalar_i64("SELECT COUNT(*) FROM produtos" + where, p);
    p.push_back(q.per_page);
    p.push_back(q.offset());
    json items = json::array();
    for (auto& r : db.query(std::string("SELECT ") + kCols + " FROM produtos" + where + " ORDER BY " +
                                (q.order_sql.empty() ? "cod_produto ASC" : q.order_sql + ", cod_produto") +
                                " LIMIT ? OFFSET ?", p))
        items.push_back(produto_json(r));
    http::send_page(c, items, total, q);
}

void por_id(Ctx& c) {
    auto p = carregar(c.db(), c.empresa_id, c.param_i64("id"));
    if (!p) http::not_found("Produto não encontrado.");
    c.ok(json::array({*p}));
}

void criar(Ctx& c) {
    auto lido = catalogo::lerProduto(c.body_object());
    if (lido.recusa) throw http::ApiError(lido.recusa->status, lido.recusa->mensagem);
    auto& p = *lido.valor;
    auto& db = c.db();
    auto agora = domain::now_iso();
    Params params{c.empresa_id, p.desProduto};
    params.push_back(valor(p.precoPadraoCents)[0]);
    params.insert(params.end(), {p.urlImagem, p.marca, std::string(p.ativo ? "Y" : "N"), agora, agora, quem(c)});
    auto cod = db.one("INSERT INTO produtos (empresa_id, des_produto, preco_padrao_cents, url_imagem, marca, is_active, "
                      "created_at, updated_at, updated_by) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING cod_produto",
                      params)->i64("cod_produto");
    c.created(json::array({*carregar(db, c.empresa_id, cod)}), "Produto criado com sucesso");
}

void atualizar(Ctx& c) {
    int64_t cod = c.param_i64("id");
    auto lido = catalogo::lerProduto(c.body_object());
    if (lido.recusa) throw http::ApiError(lido.recusa->status, lido.recusa->mensagem);
    auto& p = *lido.valor;
    auto& db = c.db();
    Params params{p.desProduto};
    params.push_back(valor(p.precoPadraoCents)[0]);
    params.insert(params.end(), {p.urlImagem, p.marca, std::string(p.ativo ? "Y" : "N"), domain::now_iso(), quem(c),
                                 c.empresa_id, cod});
    auto n = db.exec("UPDATE produtos SET des_produto = ?, preco_padrao_cents = ?, url_imagem = ?, marca = ?, is_active = ?, "
                     "updated_at = ?, updated_by = ? WHERE empresa_id = ? AND cod_produto = ?", params);
    if (n == 0) http::not_found("Produto não encontrado.");
    c.ok(json::array({*carregar(db, c.empresa_id, cod)}), "Produto atualizado com sucesso");
}

void excluir(Ctx& c) {
    int64_t cod = c.param_i64("id");
    auto& db = c.db();
    db.transaction([&] {
        if (!db.one("SELECT 1 AS x FROM produtos WHERE empresa_id = ? AND cod_produto = ?", {c.empresa_id, cod}))
            http::not_found("Produto não encontrado.");
        if (db.one("SELECT 1 AS x FROM pedido_itens WHERE cod_produto = ? LIMIT 1", {cod}))
            http::conflict("Este produto já foi usado em pedidos e não pode ser excluído. "
                           "Para ocultá-lo, marque-o como Inativo.");
        db.exec("DELETE FROM tabelacao_produtos WHERE cod_produto = ?", {cod});
        db.exec("DELETE FROM produtos WHERE empresa_id = ? AND cod_produto = ?", {c.empresa_id, cod});
    });
    c.message("Produto excluído com sucesso");
}

const http::Routes rotas{{
    {"GET", "/api/Produtos/v1", listar},
    {"POST", "/api/Produtos/v1", criar},
    {"GET", "/api/Produtos/v1/{id}", por_id},
    {"PUT", "/api/Produtos/v1/{id}", atualizar},
    {"DELETE", "/api/Produtos/v1/{id}", excluir},
}};

}  // namespace
}  // namespace tw::api::produtos
