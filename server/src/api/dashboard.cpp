// /api/Dashboard/v1/resumo: the month's figures and their day-by-day series.
#include "app/dashboard.h"
#include "api/pedidos_json.h"
#include "domain/money.h"
#include "domain/texto.h"
#include "http/api.h"

namespace tw::api::dashboard {
namespace {

using http::Ctx;
using http::json;

void resumo(Ctx& c) {
  // The month is trimmed here and otherwise handed over as typed; a month the use case refuses
  // ends the request at take.
  auto r = http::take(app::dashboard::resumo(c.db(), c.empresa_id, domain::trim(c.query("refMes"))));
  json serie = json::array();
  for (auto& d : r.serie)
    serie.push_back({{"dia", d.dia}, {"faturamento", domain::reais(d.faturamentoCents)}, {"pedidos", d.pedidos}});

  json recentes = json::array();
  for (auto& pedido : r.recentes) {
    // Builds the full order JSON and copies nine of its keys, so the values and labels match the
    // order answers. Indexing a mutable json with a missing key yields null instead of an error: a
    // key renamed in pedido_json would turn into null here without any warning.
    auto p = pedidos::pedido_json(pedido);
    recentes.push_back({{"rol", p["rol"]},
                        {"nomeCliente", p["nomeCliente"]},
                        {"dtaPrazo", p["dtaPrazo"]},
                        {"valorTotal", p["valorTotal"]},
                        {"flgSituacaoPagamento", p["flgSituacaoPagamento"]},
                        {"desFlgSituacaoPagamento", p["desFlgSituacaoPagamento"]},
                        {"flgSituacaoPedido", p["flgSituacaoPedido"]},
                        {"desFlgSituacaoPedido", p["desFlgSituacaoPedido"]},
                        {"dtaEmissao", p["dtaEmissao"]}});
  }
  // refMes comes from the result and not from the query text, so the answer names the month that
  // the figures belong to.
  c.ok({{"refMes", r.ref_mes},
        {"kpis",
         {{"pedidosEmAndamento", r.pedidos_em_andamento},
          {"faturamentoMensal", domain::reais(r.faturamento_cents)},
          {"clientesAtivos", r.clientes_ativos}}},
        {"pedidosRecentes", recentes},
        {"serieDiaria", serie}});
}

using namespace tw::domain::acesso;
const http::Routes rotas{{{"GET", "/api/Dashboard/v1/resumo", paginas({ver(Dashboard)}), resumo}}};

}  // namespace
}  // namespace tw::api::dashboard
