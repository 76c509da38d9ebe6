// The dashboard's month: figures, the day-by-day series and the latest orders.
#pragma once

#include <string>
#include <vector>

#include "app/caso.h"
#include "domain/dashboard.h"
#include "store/pedidos_repo.h"

namespace tw::app::dashboard {

struct Resumo {
  std::string ref_mes;  // "2025-03"
  int64_t pedidos_em_andamento = 0;
  int64_t faturamento_cents = 0;
  int64_t clientes_ativos = 0;
  std::vector<store::pedidos::Pedido> recentes;  // newest issued first
  std::vector<tw::dashboard::DiaSerie> serie;
};

// `ref_mes`: "YYYY-MM", or empty for the month the company is living now.
Resultado<Resumo> resumo(store::Db& db, int64_t empresa, const std::string& ref_mes);

}  // namespace tw::app::dashboard
