/*
 * Reads orders directly from the database and turns the rows into JSON. A change starts by locking
 * the order's row, which also returns its current columns; a full read joins the order with its
 * lines, builds on the same row-to-JSON mapping and then puts the customer's record in place of
 * the copied name. One shared column list feeds both queries, so a column the mapping reads has to
 * be in that list. The remaining helpers serve history entries: one finds the company's time zone,
 * the other uses it to date an entry.
 */
#include "api/pedidos_repo.h"

#include "api/clientes.h"
#include "domain/clock.h"
#include "domain/etapas.h"
#include "domain/fuso.h"
#include "store/company_data.h"
#include "domain/money.h"
#include "domain/pedido.h"

namespace tw::api::pedidos {

using pedido::Conjunto;


// A company without the setting gets the default zone. The result is a function that callers pass
// to momento, so one read of the setting serves a whole list of entries.
timeline::OffsetFn fuso(store::Db& db, int64_t empresa) {
    return tw::fuso::offset(store::get_setting(db, empresa, "fuso.horario").value_or(tw::fuso::kPadrao));
}

// Keep this to plain column names separated by commas. colunas_de_p splits at commas and drops
// spaces, so an alias such as "a AS b" would come out as "p.aASb", and an expression with a comma
// would be cut in two.
const char* const kColunas =
    "rol, cod_cliente, nome_cliente, cod_endereco, cod_tabelacao, valor_total_cents, dta_emissao, dta_prazo, "
    "dta_conclusao, flg_situacao_pedido, flg_situacao_pagamento, flg_forma_entrega, observacao, is_active, "
    "created_at, created_by, updated_at, updated_by";

// The UPDATE writes is_active back to itself: no value changes, but the row is locked and
// RETURNING gives its columns. On PostgreSQL, at the default isolation level, a wait for another
// transaction is followed by a new check of the WHERE, so an order deleted meanwhile gives 404
// instead of an old copy. Call it inside the transaction that makes the change; otherwise the lock
// ends with this statement.
store::Row travar(store::Db& db, int64_t empresa, int64_t rol) {
    auto r = db.one(std::string("UPDATE pedidos SET is_active = is_active WHERE empresa_id = ? AND rol = ? "
                                "AND is_active = 'Y' RETURNING ") + kColunas, {empresa, rol});
    if (!r) http::not_found("Pedido não encontrado.");
    return *r;
}

namespace {
// A column without a value becomes an explicit null, so the key stays in the answer.
json opt_text(const store::Row& r, const char* col) {
    auto v = r.opt_str(col);
    return v ? json(*v) : json(nullptr);
}
}  // namespace

// Reads columns by name, so the row may come from travar or from the wider join in carregar. The
// customer here is the code and name copied into the order; carregar may replace it.
json pedido_json(const store::Row& r) {
    auto sp = r.str("flg_situacao_pedido"), pg = r.str("flg_situacao_pagamento"), fe = r.str("flg_forma_entrega");
    auto total = domain::reais(r.i64("valor_total_cents"));
    auto end = r.opt_i64("cod_endereco");
    auto tab = r.opt_i64("cod_tabelacao");
    return {{"rol", r.i64("rol")},
            {"codCliente", r.i64("cod_cliente")},
            {"nomeCliente", r.str("nome_cliente")},
            {"cliente", {{"codCliente", r.i64("cod_cliente")}, {"nome", r.str("nome_cliente")}}},
            {"codEndereco", end ? json(*end) : json(nullptr)},
            {"codTabelacao", tab ? json(*tab) : json(nullptr)},
            {"valorTotal", total},
            {"valor", total},
            {"dtaEmissao", r.str("dta_emissao")},
            {"dtaPrazo", opt_text(r, "dta_prazo")},
            {"dtaConclusao", opt_text(r, "dta_conclusao")},
            {"flgSituacaoPedido", sp},
            {"desFlgSituacaoPedido", pedido::descricao(Conjunto::SituacaoPedido, sp)},
            {"flgSituacaoPagamento", pg},
            {"desFlgSituacaoPagamento", pedido::descricao(Conjunto::SituacaoPagamento, pg)},
            {"flgFormaEntrega", fe},
            {"desFlgFormaEntrega", pedido::descricao(Conjunto::FormaEntrega, fe)},
            {"observacao", r.str("observacao")},
            {"isActive", r.str("is_active")},
            {"createdAt", r.str("created_at")},
            {"createdBy", r.str("created_by")},
            {"updatedAt", r.str("updated_at")},
            {"updatedBy", r.str("updated_by")}};
}

namespace {
// kColunas of the order table `p`, for a query that joins its lines.
std::string colunas_de_p() {
    // Turns "rol, cod_cliente" into "p.rol, p.cod_cliente". The prefix is needed because the lines
    // table also has columns such as rol and is_active, which would be ambiguous in the join.
    std::string out, nome;
    for (const char* c = kColunas;; ++c) {
        // The end of the string counts as a separator too, so the last name is added before the
        // loop stops; that is why the for has no condition of its own.
        if (*c == ',' || *c == '\0') {
            if (!nome.empty()) out += (out.empty() ? "p." : ", p.") + nome;
            nome.clear();
            if (*c == '\0') break;
        } else if (*c != ' ') {
            nome += *c;
        }
    }
    return out;
}
}  // namespace

std::optional<json> carregar(store::Db& db, int64_t empresa, int64_t rol) {
    // The order and its lines in one round trip (each row repeats the order's columns).
    static const std::string sql =
        "SELECT " + colunas_de_p() + ", i.item AS i_item, i.cod_produto AS i_cod_produto, i.des_produto AS i_des_produto, "
        "i.marca AS i_marca, i.cor AS i_cor, i.descricao_cor AS i_descricao_cor, i.url_foto AS i_url_foto, "
        "i.flg_tipo_servico AS i_flg_tipo_servico, i.preco_cents AS i_preco_cents, i.quantidade AS i_quantidade, "
        "i.peso AS i_peso, i.preco_kg_cents AS i_preco_kg_cents, i.flg_etapa AS i_flg_etapa, i.is_active AS i_is_active "
        "FROM pedidos p LEFT JOIN pedido_itens i ON i.empresa_id = p.empresa_id AND i.rol = p.rol "
        "WHERE p.empresa_id = ? AND p.rol = ? AND p.is_active = 'Y' ORDER BY i.item";
    // The LEFT JOIN returns one row even for an order without lines, so an empty result means
    // there is no active order. The i_ aliases keep the line's is_active apart from the order's.
    auto linhas = db.query(sql, {empresa, rol});
    if (linhas.empty()) return std::nullopt;
    // Any row would do, since the order's columns are the same in all of them. The pointer is used
    // again at the end, so linhas must not be changed in between.
    const store::Row* r = &linhas.front();
    json p = pedido_json(*r);
    json itens = json::array();
    for (auto& i : linhas) {
        // item is part of the lines' primary key and NOT NULL, so a null here is the filler row of
        // an order without lines; it is skipped and lstProdutos becomes an empty array.
        if (i.is_null("i_item")) continue;
        auto servico = i.str("i_flg_tipo_servico"), etapa = i.str("i_flg_etapa");
        auto peso = i.is_null("i_peso") ? json(nullptr) : json(i.f64("i_peso"));
        auto kg = i.opt_i64("i_preco_kg_cents");
        auto cod = i.opt_i64("i_cod_produto");
        itens.push_back({{"rol", rol},
                         {"item", i.i64("i_item")},
                         {"codProduto", cod.value_or(0)},
                         {"desProduto", i.str("i_des_produto")},
                         {"nome", i.str("i_des_produto")},
                         {"marca", i.str("i_marca")},
                         {"cor", i.str("i_cor")},
                         {"descricaoCor", i.str("i_descricao_cor")},
                         {"urlFoto", i.str("i_url_foto")},
                         {"flgTipoServico", servico},
                         {"desFlgTipoServico", pedido::descricao(Conjunto::TipoServico, servico)},
                         {"preco", domain::reais(i.i64("i_preco_cents"))},
                         {"quantidade", i.i64("i_quantidade")},
                         {"peso", peso},
                         {"precoKg", kg ? domain::reais(*kg) : json(nullptr)},
                         {"flgEtapa", etapa},
                         {"desFlgEtapa", etapas::rotulo(etapa)},
                         {"isActive", i.str("i_is_active")}});
    }
    p["lstProdutos"] = itens;
    // Replaces the short customer object set by pedido_json. If no record is found, the code and
    // name copied into the order remain.
    if (auto cli = clientes::carregar(db, empresa, r->i64("cod_cliente"))) p["cliente"] = *cli;
    return p;
}

void momento(json& e, const std::string& iso, int64_t agoraMs, const timeline::OffsetFn& fuso) {
    auto t = domain::parse_iso(iso);
    // Seconds become milliseconds; an unreadable date takes the caller's present instant, so the
    // entry is still shown, with no time elapsed.
    int64_t ms = t ? t->time_since_epoch().count() * 1000 : agoraMs;
    e["dataFormatada"] = timeline::dataFormatada(ms, fuso);
    e["horasDesdeAlteracao"] = timeline::horasDesde(ms, agoraMs);
}

}  // namespace tw::api::pedidos
