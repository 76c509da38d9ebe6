// /api/Dashboard/v1/resumo: the month's figures and their day-by-day series.
#include "api/pedidos_repo.h"
#include "domain/clock.h"
#include "domain/dashboard.h"
#include "domain/money.h"
#include "domain/texto.h"
#include "http/api.h"
#include "store/dashboard.h"

namespace tw::api::dashboard {
namespace {

using http::Ctx;
using http::json;

constexpr int kRecentes = 10;

void resumo(Ctx& c) {
    auto& db = c.db();
    const auto zona = pedidos::fuso(db, c.empresa_id);
    auto ref = domain::trim(c.query("refMes"));
    if (ref.empty()) ref = tw::dashboard::mesAtual(domain::now_epoch() * 1000, zona);
    auto janela = tw::dashboard::janela(ref, zona);
    if (!janela) http::bad_request("Mês de referência inválido: use AAAA-MM.");
    auto inicio = timeline::isoUtc(janela->inicioMs).substr(0, 19) + "Z";
    auto fim = timeline::isoUtc(janela->fimMs).substr(0, 19) + "Z";
    int64_t e = c.empresa_id;

    // Revenue is counted once, from the day-by-day movements, so the month's figure and its
    // daily series always agree.
    std::vector<tw::dashboard::Lancamento> receitas;
    int64_t faturamento = 0;
    for (auto& m : store::dashboard::movimentos_receita(db, e, inicio, fim)) {
        faturamento += m.cents;
        if (auto ms = timeline::lerIso(m.quando)) receitas.push_back({*ms, m.cents});
    }
    std::vector<int64_t> emissoes;
    for (auto& quando : store::dashboard::emissoes_pedidos(db, e, inicio, fim))
        if (auto ms = timeline::lerIso(quando)) emissoes.push_back(*ms);
    json serie = json::array();
    for (auto& d : tw::dashboard::serieDiaria(*janela, receitas, emissoes, zona))
        serie.push_back({{"dia", d.dia}, {"faturamento", domain::reais(d.faturamentoCents)}, {"pedidos", d.pedidos}});

    json recentes = json::array();
    for (auto& r : db.query(std::string("SELECT ") + pedidos::kColunas + " FROM pedidos WHERE empresa_id = ? AND is_active = 'Y' "
                            "ORDER BY dta_emissao DESC, rol DESC LIMIT ?", {e, int64_t{kRecentes}})) {
        auto p = pedidos::pedido_json(r);
        recentes.push_back({{"rol", p["rol"]}, {"nomeCliente", p["nomeCliente"]}, {"dtaPrazo", p["dtaPrazo"]},
                            {"valorTotal", p["valorTotal"]}, {"flgSituacaoPagamento", p["flgSituacaoPagamento"]},
                            {"desFlgSituacaoPagamento", p["desFlgSituacaoPagamento"]},
                            {"flgSituacaoPedido", p["flgSituacaoPedido"]}, {"desFlgSituacaoPedido", p["desFlgSituacaoPedido"]},
                            {"dtaEmissao", p["dtaEmissao"]}});
    }
    c.ok({{"refMes", janela->refMes},
          {"kpis", {{"pedidosEmAndamento", store::dashboard::pedidos_em_andamento(db, e)},
                    {"faturamentoMensal", domain::reais(faturamento)},
                    {"clientesAtivos", store::dashboard::clientes_ativos(db, e)}}},
          {"pedidosRecentes", recentes},
          {"serieDiaria", serie}});
}

using namespace tw::domain::acesso;
const http::Routes rotas{{{"GET", "/api/Dashboard/v1/resumo", paginas({ver(Dashboard)}), resumo}}};

}  // namespace
}  // namespace tw::api::dashboard
