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


timeline::OffsetFn fuso(store::Db& db, int64_t empresa) {
    return tw::fuso::offset(store::get_setting(db, empresa, "fuso.horario").value_or(tw::fuso::kPadrao));
}

const char* const kColunas =
    "rol, cod_cliente, nome_cliente, cod_endereco, cod_tabelacao, valor_total_cents, dta_emissao, dta_prazo, "
    "dta_conclusao, flg_situacao_pedido, flg_situacao_pagamento, flg_forma_entrega, observacao, is_active, "
    "created_at, created_by, updated_at, updated_by";

store::Row travar(store::Db& db, int64_t empresa, int64_t rol) {
    auto r = db.one(std::string("UPDATE pedidos SET is_active = is_active WHERE empresa_id = ? AND rol = ? "
                                "AND is_active = 'Y' RETURNING ") + kColunas, {empresa, rol});
    if (!r) http::not_found("Pedido não encontrado.");
    return *r;
}

void registrar(store::Db& db, int64_t empresa, int64_t rol, const std::string& tipo,
               const std::optional<std::string>& anterior, const std::string& novo, const std::string& usuario,
               const std::string& observacao, const std::string& quando) {
    db.exec("INSERT INTO pedido_historico (empresa_id, rol, tipo_alteracao, data_alteracao, usuario, valor_anterior, "
            "valor_novo, observacao) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {empresa, rol, tipo, quando, usuario, anterior ? store::Value(*anterior) : store::Value(nullptr), novo,
             observacao});
}

void contar(store::Db& db, int64_t empresa, const std::string& status, int64_t delta) {
    db.exec("INSERT INTO pedido_contagens (empresa_id, flg_situacao_pedido, total) VALUES (?, ?, ?) "
            "ON CONFLICT (empresa_id, flg_situacao_pedido) DO UPDATE SET total = pedido_contagens.total + excluded.total",
            {empresa, status, delta});
}

namespace {
json opt_text(const store::Row& r, const char* col) {
    auto v = r.opt_str(col);
    return v ? json(*v) : json(nullptr);
}
}  // namespace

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

std::optional<json> carregar(store::Db& db, int64_t empresa, int64_t rol) {
    auto r = db.one(std::string("SELECT ") + kColunas + " FROM pedidos WHERE empresa_id = ? AND rol = ? AND is_active = 'Y'",
                    {empresa, rol});
    if (!r) return std::nullopt;
    json p = pedido_json(*r);
    json itens = json::array();
    for (auto& i : db.query("SELECT * FROM pedido_itens WHERE empresa_id = ? AND rol = ? ORDER BY item", {empresa, rol})) {
        auto servico = i.str("flg_tipo_servico"), etapa = i.str("flg_etapa");
        auto peso = i.is_null("peso") ? json(nullptr) : json(i.f64("peso"));
        auto kg = i.opt_i64("preco_kg_cents");
        auto cod = i.opt_i64("cod_produto");
        itens.push_back({{"rol", rol},
                         {"item", i.i64("item")},
                         {"codProduto", cod.value_or(0)},
                         {"desProduto", i.str("des_produto")},
                         {"nome", i.str("des_produto")},
                         {"marca", i.str("marca")},
                         {"cor", i.str("cor")},
                         {"descricaoCor", i.str("descricao_cor")},
                         {"urlFoto", i.str("url_foto")},
                         {"flgTipoServico", servico},
                         {"desFlgTipoServico", pedido::descricao(Conjunto::TipoServico, servico)},
                         {"preco", domain::reais(i.i64("preco_cents"))},
                         {"quantidade", i.i64("quantidade")},
                         {"peso", peso},
                         {"precoKg", kg ? domain::reais(*kg) : json(nullptr)},
                         {"flgEtapa", etapa},
                         {"desFlgEtapa", etapas::rotulo(etapa)},
                         {"isActive", i.str("is_active")}});
    }
    p["lstProdutos"] = itens;
    if (auto cli = clientes::carregar(db, empresa, r->i64("cod_cliente"))) p["cliente"] = *cli;
    return p;
}

void momento(json& e, const std::string& iso, int64_t agoraMs, const timeline::OffsetFn& fuso) {
    auto t = domain::parse_iso(iso);
    int64_t ms = t ? t->time_since_epoch().count() * 1000 : agoraMs;
    e["dataFormatada"] = timeline::dataFormatada(ms, fuso);
    e["horasDesdeAlteracao"] = timeline::horasDesde(ms, agoraMs);
}

}  // namespace tw::api::pedidos
