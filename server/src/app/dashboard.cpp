/*
 * Builds one month's summary by fixing the month's limits in the company's time zone, reading
 * revenue and issued orders between them, and letting the domain code spread both over the days.
 */
#include "app/dashboard.h"

#include "app/pedidos.h"
#include "domain/clock.h"
#include "store/dashboard.h"

namespace tw::app::dashboard {

namespace {
constexpr int64_t kRecentes = 10;
}  // namespace

Resultado<Resumo> resumo(store::Db& db, int64_t empresa, const std::string& ref_mes) {
  const auto zona = pedidos::fuso(db, empresa);
  auto ref = ref_mes.empty() ? tw::dashboard::mesAtual(domain::now_epoch() * 1000, zona) : ref_mes;
  auto janela = tw::dashboard::janela(ref, zona);
  if (!janela) return Recusa{400, "Mês de referência inválido: use AAAA-MM."};
  // The bounds are cut to whole seconds for the store: 2025-03-01T03:00:00.000Z becomes
  // 2025-03-01T03:00:00Z, since the first 19 characters end at the seconds.
  auto inicio = timeline::isoUtc(janela->inicioMs).substr(0, 19) + "Z";
  auto fim = timeline::isoUtc(janela->fimMs).substr(0, 19) + "Z";

  Resumo out;
  out.ref_mes = janela->refMes;
  // Revenue is counted once, from the day-by-day movements, so the month's figure and its
  // daily series always agree.
  std::vector<tw::dashboard::Lancamento> receitas;
  for (auto& m : store::dashboard::movimentos_receita(db, empresa, inicio, fim)) {
    out.faturamento_cents += m.cents;
    if (auto ms = timeline::lerIso(m.quando)) receitas.push_back({*ms, m.cents});
  }
  std::vector<int64_t> emissoes;
  for (auto& quando : store::dashboard::emissoes_pedidos(db, empresa, inicio, fim))
    if (auto ms = timeline::lerIso(quando)) emissoes.push_back(*ms);
  out.serie = tw::dashboard::serieDiaria(*janela, receitas, emissoes, zona);
  out.recentes = store::pedidos::recent(db, empresa, kRecentes);
  // This count and the next, like the recent orders above, take no window: they show the present
  // even when ref_mes asks for a past month.
  out.pedidos_em_andamento = store::dashboard::pedidos_em_andamento(db, empresa);
  out.clientes_ativos = store::dashboard::clientes_ativos(db, empresa);
  return out;
}

}  // namespace tw::app::dashboard
