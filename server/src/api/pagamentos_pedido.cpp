/*
 * Holds the SQL through which payments touch orders and customer balances, leaving the decisions
 * to the callers. A payment first takes the order with travarPedido, decides on the row it
 * returns, and then writes with gravarSituacaoPagamento or alterarCreditos. These functions open
 * no transaction of their own, so steps that belong together must run inside the caller's. Each
 * query names the company, which keeps one company's order or customer numbers from reaching
 * another's rows.
 */
#include "api/pagamentos_pedido.h"

#include "store/pedido_historico.h"
#include "domain/clock.h"

namespace tidewell::pagamentos {

using tw::store::Db;

namespace {

// Shared by the locking and the plain read, so both fill the same fields. An empty situation falls
// back to the struct's defaults, 'E' and 'P', and an order counts as active unless the column says
// "N".
PedidoPagamento deLinha(const tw::store::Row& r, std::int64_t empresaId) {
    PedidoPagamento p;
    p.empresaId = empresaId;
    p.rol = r.i64("rol");
    p.codCliente = r.i64("cod_cliente");
    p.totalCents = r.i64("valor_total_cents");
    const auto sp = r.str("flg_situacao_pedido");
    const auto pg = r.str("flg_situacao_pagamento");
    p.situacaoPedido = sp.empty() ? 'E' : sp[0];
    p.situacaoPagamento = pg.empty() ? 'P' : pg[0];
    p.ativo = r.str("is_active") != "N";
    return p;
}

}  // namespace

std::optional<PedidoPagamento> travarPedido(Db& db, std::int64_t empresaId, std::int64_t rol) {
    // A no-op UPDATE with RETURNING: takes the row lock on PostgreSQL and reads the
    // row as it stands after any payment that held the lock before.
    auto r = db.one(
        "UPDATE pedidos SET flg_situacao_pagamento = flg_situacao_pagamento WHERE empresa_id = ? AND rol = ? "
        "RETURNING rol, cod_cliente, valor_total_cents, flg_situacao_pedido, flg_situacao_pagamento, is_active",
        {empresaId, rol});
    // The UPDATE changes no value, so a missing row means that this company has no such order.
    if (!r) return std::nullopt;
    return deLinha(*r, empresaId);
}

// Good for display, or when the caller already holds the lock. A decision based on it without the
// lock could be out of date by the time it is written.
std::optional<PedidoPagamento> lerPedido(Db& db, std::int64_t empresaId, std::int64_t rol) {
    auto r = db.one(
        "SELECT rol, cod_cliente, valor_total_cents, flg_situacao_pedido, flg_situacao_pagamento, is_active "
        "FROM pedidos WHERE empresa_id = ? AND rol = ?",
        {empresaId, rol});
    if (!r) return std::nullopt;
    return deLinha(*r, empresaId);
}

void gravarSituacaoPagamento(Db& db, std::int64_t empresaId, std::int64_t rol, char anterior, char nova,
                             const std::string& usuario, const std::string& observacao) {
    // One timestamp serves the order and its history entry, so the two can be matched. The
    // previous situation is taken from the caller, not read here, and is right only if it was read
    // under the lock.
    const std::string agora = tw::domain::now_iso();
    db.exec("UPDATE pedidos SET flg_situacao_pagamento = ?, updated_at = ?, updated_by = ? "
            "WHERE empresa_id = ? AND rol = ?",
            {std::string(1, nova), agora, usuario, empresaId, rol});
    tw::store::pedido_historico::registrar(db, empresaId, rol, "STATUS_PAGAMENTO", std::string(1, anterior),
                                std::string(1, nova), usuario, observacao, agora);
}

bool alterarCreditos(Db& db, std::int64_t empresaId, std::int64_t codCliente, std::int64_t delta) {
    // Delta is bound twice, once to add and once to test. With a balance of 300, a delta of -500
    // would give -200, so no row matches and the result is false; a delta of -300 gives 0 and
    // passes.
    return db.exec("UPDATE clientes SET creditos_cents = creditos_cents + ? "
                   "WHERE empresa_id = ? AND cod_cliente = ? AND creditos_cents + ? >= 0",
                   {delta, empresaId, codCliente, delta}) == 1;
}

std::optional<std::int64_t> creditosDoCliente(Db& db, std::int64_t empresaId, std::int64_t codCliente) {
    auto r = db.one("SELECT creditos_cents FROM clientes WHERE empresa_id = ? AND cod_cliente = ?",
                    {empresaId, codCliente});
    // A missing customer gives nullopt, which callers can tell from a balance of zero.
    if (!r) return std::nullopt;
    return r->i64("creditos_cents");
}

}  // namespace tidewell::pagamentos
