// Payments: transactions, PIX charges and their settlement, refunds, the customer's balance
// top-up and the payment situation set by hand. Each call that changes something runs in one
// transaction and changes everything it must (transaction row, order situation and history,
// customer balance) or nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/caso.h"
#include "domain/pagamento.h"
#include "domain/provider.h"
#include "store/pagamentos_repo.h"

namespace tw::app::pagamentos {

namespace pg = tw::pagamento;
namespace provider = tw::provider;
using store::pagamentos::Transacao;

// Server settings of the payment module (flags of tidewell-server).
struct Config {
  std::string webhookSecret;           // empty: webhook off
  int64_t simuladoAtrasoMs = -1;       // >= 0: simulated provider approves after this delay
  int64_t timeoutMs = 15 * 60 * 1000;  // open charge -> TIMEOUT; 0 never
};
void configurar(const Config& config);
const Config& config();

int64_t agoraMs();

store::pagamentos::Pagina listar(store::Db& db, int64_t empresa, const store::pagamentos::Filtro& filtro,
                                 const store::PageRequest& pagina);

// The order's payment summary. Reads only: charges are settled by the webhook and the
// settlement timer, never by a read.
struct ResumoPedido {
  int64_t rol = 0;
  pg::Resumo valores{};
  char situacao = pg::kSituacaoPendente;
};
Resultado<ResumoPedido> resumo(store::Db& db, int64_t empresa, int64_t rol);

// A transaction as it stands after the call, with the note shown to the operator (cash change).
struct Efetuada {
  Transacao transacao;
  std::optional<std::string> mensagem;
};
Resultado<Efetuada> registrar(store::Db& db, const Ator& ator, const pg::PedidoRegistro& pedido);

// A PENDENTE PIX charge with its payload and QR image (a data URI).
struct Cobranca {
  Transacao transacao;
  std::string qrCode;
};
Resultado<Cobranca> cobrar(store::Db& db, const Ator& ator, const pg::PedidoCobranca& pedido);

// Reads the charge as it stands; the settlement timer and the webhook move it.
Resultado<Transacao> status(store::Db& db, int64_t empresa, const std::string& transacaoId);

Resultado<Transacao> estornar(store::Db& db, const Ator& ator, const std::string& transacaoId);

struct Recarga {
  Transacao transacao;
  int64_t creditosCents = 0;  // the customer's balance after it
};
Resultado<Recarga> adicionarSaldo(store::Db& db, const Ator& ator, int64_t codCliente, const pg::Recarga& recarga);

// The provider's push. The caller has checked the shared secret.
struct Notificada {
  Transacao transacao;
  bool aplicado = false;
};
Resultado<Notificada> notificar(store::Db& db, const provider::Notificacao& notificacao);

// Sets the situation asked for by hand and, with an amount, records it as an approved MANUAL
// transaction. Answers the message for the envelope.
Resultado<std::string> alterarSituacao(store::Db& db, const Ator& ator, int64_t rol, const pg::SituacaoManual& s);

// Settles the open charges of every company that the provider or the clock has decided.
// Returns how many changed.
int liquidarDecididas(store::Pool& pool);
// The settlement timer (every 250 ms) while the server runs; off when only the webhook decides.
void iniciarLiquidacao(store::Pool& pool);
void pararLiquidacao();

// The company's PIX receiver (the `company set-pix` subcommand), checked by the caller.
void definirRecebedorPix(store::Db& db, int64_t empresa, const store::pagamentos::RecebedorPix& r);

}  // namespace tw::app::pagamentos

// What the orders call, under their first names.
namespace tw::pagamentos {

// Who is acting, for updated_by and the history.
struct Autor {
  std::int64_t empresaId = 0;
  std::string usuario;
};

// PATCH /api/Pedidos/v1/{rol}/payment: reads the body (novoStatus, valorPago,
// comprovantePagamento), then tw::app::pagamentos::alterarSituacao.
tw::app::Resultado<std::string> atualizarSituacaoManual(tw::store::Db& db, const Autor& autor, std::int64_t rol,
                                                        const nlohmann::json& body);

// Cancels the order's open PIX charges (order cancelled or deleted, or a new charge replacing
// them), noting why in metadados. Runs inside the caller's transaction, order locked.
void cancelarAbertas(tw::store::Db& db, std::int64_t empresaId, std::int64_t rol, const std::string& usuario,
                     const std::string& motivo);

}  // namespace tw::pagamentos
