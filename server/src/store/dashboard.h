// The dashboard's reads. Windows are [inicio, fim) as stored UTC ISO texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/db.h"

namespace tw::store::dashboard {

int64_t pedidos_em_andamento(Db& db, int64_t empresa);
int64_t clientes_ativos(Db& db, int64_t empresa);

// A change of revenue: an order payment approved in the window (also when refunded later, at
// its confirmation), or a refund made in the window (negative, at the refund). Balance top-ups
// carry no order and are prepayments, so they never count.
struct MovimentoReceita {
  std::string quando;
  int64_t cents = 0;
};
std::vector<MovimentoReceita> movimentos_receita(Db& db, int64_t empresa, const std::string& inicio,
                                                 const std::string& fim);

// Issue moments of the active orders issued in the window.
std::vector<std::string> emissoes_pedidos(Db& db, int64_t empresa, const std::string& inicio, const std::string& fim);

}  // namespace tw::store::dashboard
