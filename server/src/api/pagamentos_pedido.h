#pragma once
// What payments read and change outside their own table: the order's total and
// situations, its history, and the customer's balance.
#include <cstdint>
#include <optional>
#include <string>

#include "store/db.h"

namespace tidewell::pagamentos {

struct PedidoPagamento {
    std::int64_t empresaId = 0;
    std::int64_t rol = 0;
    std::int64_t codCliente = 0;
    std::int64_t totalCents = 0;
    char situacaoPedido = 'E';
    char situacaoPagamento = 'P';
    bool ativo = true;  // false once the order was deleted (hidden)
};

// Reads the order and takes its row lock (PostgreSQL; SQLite already holds the write
// lock from BEGIN IMMEDIATE), so every payment of one order is decided in turn.
// Must run inside a transaction. nullopt when the order is not the company's.
std::optional<PedidoPagamento> travarPedido(tw::store::Db& db, std::int64_t empresaId, std::int64_t rol);
// Reads without locking.
std::optional<PedidoPagamento> lerPedido(tw::store::Db& db, std::int64_t empresaId, std::int64_t rol);

// Sets flgSituacaoPagamento and writes the STATUS_PAGAMENTO history entry.
void gravarSituacaoPagamento(tw::store::Db& db, std::int64_t empresaId, std::int64_t rol, char anterior,
                             char nova, const std::string& usuario, const std::string& observacao);

// Adds delta cents to the customer's balance; a negative delta applies only when the
// balance covers it (one conditional UPDATE). False when nothing changed: customer
// missing, or balance short.
bool alterarCreditos(tw::store::Db& db, std::int64_t empresaId, std::int64_t codCliente, std::int64_t delta);
std::optional<std::int64_t> creditosDoCliente(tw::store::Db& db, std::int64_t empresaId, std::int64_t codCliente);

}  // namespace tidewell::pagamentos
