// /api/Tabelacoes/v1: price tables and the price of each product under them.
#include <map>

#include "domain/catalogo.h"
#include "domain/clock.h"
#include "domain/money.h"
#include "http/api.h"

namespace tw::api::tabelacoes {
namespace {

using http::Ctx;
using http::json;
using store::Params;
using store::Value;

std::string quem(const Ctx& c) { return c.user_name.empty() ? c.username : c.user_name; }
Value opt(const std::optional<int64_t>& v) { return v ? Value(*v) : Value(nullptr); }

constexpr const char* kCols =
    "cod_tabelacao, des_tabelacao, flg_tipo, preco_total_kg_cents, observacao, is_active, created_at, updated_at, updated_by";

json tabela_json(const store::Row& r) {
    auto kg = r.opt_i64("preco_total_kg_cents");
    return {{"codTabelacao", r.i64("cod_tabelacao")},
            {"desTabelacao", r.str("des_tabelacao")},
            {"flgTipo", r.str("flg_tipo")},
            {"desFlgTipo", r.str("flg_tipo") == "C" ? "Crédito" : "Avulso"},
            {"precoTotalKg", kg ? domain::reais(*kg) : json(nullptr)},
            {"observacao", r.str("observacao")},
            {"isActive", r.str("is_active")},
            {"createdAt", r.str("created_at")},
            {"updatedAt", r.str("updated_at")},
            {"updatedBy", r.str("updated_by")}};
}

std::optional<json> carregar(store::Db& db, int64_t empresa, int64_t cod) {
    auto r = db.one(std::string("SELECT ") + kCols + " FROM tabelacoes WHERE empresa_id = ? AND cod_tabelacao = ?", {empresa, cod});
    if (!r) return std::nullopt;
    json t = tabela_json(*r);
    json lst = json::array();
    for (auto& p : db.query("SELECT tp.cod_produto, tp.preco_cents, p.des_produto, p.preco_padrao_cents FROM tabelacao_produtos tp "
                            "JOIN produtos p ON p.cod_produto = tp.cod_produto WHERE tp.cod_tabelacao = ? "
                            "ORDER BY LOWER(p.des_produto), tp.cod_produto", {cod})) {
        auto padrao = p.opt_i64("preco_padrao_cents");
        lst.push_back({{"codTabelacao", cod}, {"codProduto", p.i64("cod_produto")}, {"desProduto", p.str("des_produto")},
                       {"precoTabelacao", domain::reais(p.i64("preco_cents"))},
                       {"precoPadrao", padrao ? domain::reais(*padrao) : json(nullptr)}});
    }
    t["lstProdutos"] = lst;
    return t;
}

void listar(Ctx& c) {
    static const std::map<std::string, std::string> ordem = {
        {"codTabelacao", "cod_tabelacao"}, {"desTabelacao", "LOWER(des_tabelacao)"},
        {"precoTotalKg", "preco_total_kg_cents"}, {"flgTipo", "flg_tipo"}, {"isActive", "is_active"},
        {"createdAt", "created_at"}};
    auto q = http::parse_list_query(c, ordem, 20);
    auto texto = q.filter.empty() ? http::trim(c.query("search")) : q.filter;
    std::string where = " WHERE empresa_id = ?";
    Params p{c.empresa_id};
    if (!texto.empty()) {
        where += " AND (LOWER(des_tabelacao) LIKE ? ESCAPE '\\'";
        p.push_back(http::like_contains(texto));
        if (texto.find_first_not_of("0123456789") == std::string::npos && texto.size() < 18) {
            where += " OR cod_tabelacao = ?";
            p.push_back(static_cast<int64_t>(std::stoll(texto)));
        }
        where += ")";
    }
    if (auto a = c.query("isActive"); !a.empty()) { where += " AND is_active = ?"; p.push_back(a); }
    if (auto t = c.query("flgTipo"); !t.empty()) { where += " AND flg_tipo = ?"; p.push_back(t); }
    auto& db = c.db();
    int64_t total = db.scalar_i64("SELECT COUNT(*) FROM tabelacoes" + where, p);
    p.push_back(q.per_page);
    p.push_back(q.offset());
    json items = json::array();
    for (auto& r : db.query(std::string("SELECT ") + kCols + " FROM tabelacoes" + where + " ORDER BY " +
                                (q.order_sql.empty() ? "cod_tabelacao ASC" : q.order_sql + ", cod_tabelacao") +
                                " LIMIT ? OFFSET ?", p))
        items.push_back(tabela_json(r));
    http::send_page(c, items, total, q);
}

// Answered bare: the intake and the products dialog read the table's fields at the top level.
void por_id(Ctx& c) {
    auto t = carregar(c.db(), c.empresa_id, c.param_i64("id"));
    if (!t) http::not_found("Tabela de preço não encontrada.");
    c.raw(200, *t);
}

void criar(Ctx& c) {
    auto lido = catalogo::lerTabelacao(c.body_object());
    if (lido.recusa) throw http::ApiError(lido.recusa->status, lido.recusa->mensagem);
    auto& t = *lido.valor;
    auto& db = c.db();
    auto agora = domain::now_iso();
    auto cod = db.one("INSERT INTO tabelacoes (empresa_id, des_tabelacao, flg_tipo, preco_total_kg_cents, observacao, "
                      "is_active, created_at, updated_at, updated_by) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING cod_tabelacao",
                      {c.empresa_id, t.desTabelacao, t.flgTipo, opt(t.precoTotalKgCents), t.observacao,
                       std::string(t.ativo ? "Y" : "N"), agora, agora, quem(c)})->i64("cod_tabelacao");
    c.created(json::array({*carregar(db, c.empresa_id, cod)}), "Tabela de preço criada com sucesso");
}

void atualizar(Ctx& c) {
    int64_t cod = c.param_i64("id");
    auto lido = catalogo::lerTabelacao(c.body_object());
    if (lido.recusa) throw http::ApiError(lido.recusa->status, lido.recusa->mensagem);
    auto& t = *lido.valor;
    auto& db = c.db();
    auto n = db.exec("UPDATE tabelacoes SET des_tabelacao = ?, flg_tipo = ?, preco_total_kg_cents = ?, observacao = ?, "
                     "is_active = ?, updated_at = ?, updated_by = ? WHERE empresa_id = ? AND cod_tabelacao = ?",
                     {t.desTabelacao, t.flgTipo, opt(t.precoTotalKgCents), t.observacao, std::string(t.ativo ? "Y" : "N"),
                      domain::now_iso(), quem(c), c.empresa_id, cod});
    if (n == 0) http::not_found("Tabela de preço não encontrada.");
    c.ok(json::array({*carregar(db, c.empresa_id, cod)}), "Tabela de preço atualizada com sucesso");
}

void excluir(Ctx& c) {
    int64_t cod = c.param_i64("id");
    auto& db = c.db();
    db.transaction([&] {
        if (!db.one("SELECT 1 AS x FROM tabelacoes WHERE empresa_id = ? AND cod_tabelacao = ?", {c.empresa_id, cod}))
            http::not_found("Tabela de preço não encontrada.");
        auto clientes = db.scalar_i64("SELECT COUNT(*) FROM cliente_tabelacoes WHERE cod_tabelacao = ?", {cod});
        if (clientes > 0)
            http::conflict("Esta tabela está vinculada a " + std::to_string(clientes) +
                           " cliente(s) e não pode ser excluída. Para ocultá-la, marque-a como Inativa.");
        if (db.one("SELECT 1 AS x FROM pedidos WHERE empresa_id = ? AND cod_tabelacao = ? LIMIT 1", {c.empresa_id, cod}))
            http::conflict("Esta tabela já foi usada em pedidos e não pode ser excluída. Para ocultá-la, marque-a como Inativa.");
        db.exec("DELETE FROM tabelacao_produtos WHERE cod_tabelacao = ?", {cod});
        db.exec("DELETE FROM tabelacoes WHERE empresa_id = ? AND cod_tabelacao = ?", {c.empresa_id, cod});
    });
    c.message("Tabela de preço excluída com sucesso");
}

// The rows sent are the table's whole product list.
void atualizar_produtos(Ctx& c) {
    int64_t cod = c.param_i64("id");
    auto lido = catalogo::lerPrecos(c.body_any());
    if (lido.recusa) throw http::ApiError(lido.recusa->status, lido.recusa->mensagem);
    auto& db = c.db();
    db.transaction([&] {
        if (!db.one("SELECT 1 AS x FROM tabelacoes WHERE empresa_id = ? AND cod_tabelacao = ?", {c.empresa_id, cod}))
            http::not_found("Tabela de preço não encontrada.");
        for (auto& p : *lido.valor)
            if (!db.one("SELECT 1 AS x FROM produtos WHERE empresa_id = ? AND cod_produto = ?", {c.empresa_id, p.codProduto}))
                http::bad_request("Produto " + std::to_string(p.codProduto) + " não encontrado.");
        db.exec("DELETE FROM tabelacao_produtos WHERE cod_tabelacao = ?", {cod});
        for (auto& p : *lido.valor)
            db.exec("INSERT INTO tabelacao_produtos (cod_tabelacao, cod_produto, preco_cents) VALUES (?, ?, ?)",
                    {cod, p.codProduto, p.precoCents});
        db.exec("UPDATE tabelacoes SET updated_at = ?, updated_by = ? WHERE cod_tabelacao = ?", {domain::now_iso(), quem(c), cod});
    });
    c.ok(json::array({*carregar(db, c.empresa_id, cod)}), "Produtos atualizados com sucesso");
}

void filtro(Ctx& c) {
    auto& db = c.db();
    json items = json::array();
    for (auto& r : db.query("SELECT cod_tabelacao, des_tabelacao, flg_tipo FROM tabelacoes WHERE empresa_id = ? AND is_active = 'Y' "
                            "ORDER BY LOWER(des_tabelacao), cod_tabelacao", {c.empresa_id}))
        items.push_back({{"recordId", r.i64("cod_tabelacao")}, {"code", std::to_string(r.i64("cod_tabelacao"))},
                         {"description", r.str("des_tabelacao")}, {"details", r.str("flg_tipo")}});
    c.ok(items);
}

const http::Routes rotas{{
    {"GET", "/api/Tabelacoes/v1", listar},
    {"POST", "/api/Tabelacoes/v1", criar},
    {"GET", "/api/Tabelacoes/v1/queryForFilter", filtro},
    {"GET", "/api/Tabelacoes/v1/{id}", por_id},
    {"PUT", "/api/Tabelacoes/v1/{id}", atualizar},
    {"DELETE", "/api/Tabelacoes/v1/{id}", excluir},
    {"POST", "/api/Tabelacoes/v1/AtualizarProdutos/{id}", atualizar_produtos},
}};

}  // namespace
}  // namespace tw::api::tabelacoes
