#pragma once
// Payment operations over the store. Each public call runs in one transaction and
// either changes everything it must (transaction row, order situation and history,
// customer balance) or nothing. Refusals are thrown as tw::http::ApiError with a
// Portuguese message. Handlers stay thin and call these.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "domain/pagamento.h"
#include "domain/provider.h"
#include "store/db.h"

namespace tidewell::pagamentos {

using nlohmann::json;

// Server settings of the payment module (flags of tidewell-server).
struct Config {
    std::string webhookSecret;          // empty: webhook off
    std::int64_t simuladoAtrasoMs = -1; // >= 0: simulated provider approves after this delay
    std::int64_t timeoutMs = 15 * 60 * 1000;  // open charge -> TIMEOUT; 0 never
};
void configurar(const Config& config);
const Config& config();
provider::Provedor& provedor();

// Who is acting, for updated_by and the history.
struct Autor {
    std::int64_t empresaId = 0;
    std::string usuario;
};

std::int64_t agoraMs();
std::string novoGuid();

// The order's payment summary (valorTotal, valorPago, valorPendente).
json resumoPedido(tw::store::Db& db, std::int64_t empresaId, std::int64_t rol);

// POST registrar-manual. Answers the TransacaoResultado (with transacaoId).
json registrarManual(tw::store::Db& db, const Autor& autor, const json& body);

// POST cobrar: a PENDENTE PIX charge with its payload and QR image.
json cobrar(tw::store::Db& db, const Autor& autor, const json& body);

// GET status/{id}: reads the charge as it stands.
json status(tw::store::Db& db, std::int64_t empresaId, const std::string& transacaoId);

// POST estornar/{id}.
json estornar(tw::store::Db& db, const Autor& autor, const std::string& transacaoId);

// POST /api/Clientes/v1/{codCliente}/adicionar-saldo.
json adicionarSaldo(tw::store::Db& db, const Autor& autor, std::int64_t codCliente, const json& body);

// The provider's push. The caller has checked the shared secret.
json notificar(tw::store::Db& db, const json& body);

// PATCH /api/Pedidos/v1/{rol}/payment: sets the situation asked for by hand and, with
// `valorPago`, records that amount as an approved MANUAL transaction. Returns the
// message for the envelope.
std::string atualizarSituacaoManual(tw::store::Db& db, const Autor& autor, std::int64_t rol,
                                    const json& body);

// Cancels the order's open PIX charges (order cancelled or deleted, or a new charge replacing
// them), noting why in metadados. Runs inside the caller's transaction, order locked.
void cancelarAbertas(tw::store::Db& db, std::int64_t empresaId, std::int64_t rol, const std::string& usuario,
                     const std::string& motivo);

// Settles the open charges of every company that the provider or the clock has decided.
// Returns how many changed.
int liquidarDecididas(tw::store::Pool& pool);
// The settlement timer (every 250 ms) while the server runs; off when only the webhook decides.
void iniciarLiquidacao(tw::store::Pool& pool);
void pararLiquidacao();

// The row of the transactions list, as sent on the wire.
json transacaoJson(const tw::store::Row& row);

// PIX receiver settings of a company (kept by the `company` subcommand).
struct RecebedorPix {
    std::string chave, nome, cidade;
};
std::optional<RecebedorPix> recebedorPix(tw::store::Db& db, std::int64_t empresaId);
void salvarRecebedorPix(tw::store::Db& db, std::int64_t empresaId, const RecebedorPix& r);

}  // namespace tidewell::pagamentos
