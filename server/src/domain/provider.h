#pragma once
// Payment providers: who decides the outcome of a PIX charge. A provider either
// pushes its decision (the webhook) or is asked for it whenever an open charge is
// read (the simulated provider of demos and tests). Open charges left undecided
// past the configured time become TIMEOUT.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json_fwd.hpp>

namespace tw::provider {

// An open charge as the provider sees it.
struct Cobranca {
  std::string transacaoId;  // our GUID
  std::string txid;         // what the payload carries, and the provider's reference
  std::int64_t valorCentavos = 0;
  std::int64_t criadaEmMs = 0;  // UTC milliseconds
};

// A final word on a charge.
struct Desfecho {
  std::string status;  // APROVADO or CANCELADO
  std::int64_t momentoMs = 0;
  std::optional<std::string> idTransacaoExterna;
  std::optional<std::string> nsuTransacao;
  std::optional<std::string> codigoAutorizacao;
};

class Provedor {
public:
  virtual ~Provedor() = default;
  virtual std::string_view nome() const = 0;
  // Asked for an open charge each time it is read; nullopt while undecided.
  virtual std::optional<Desfecho> consultar(const Cobranca& cobranca, std::int64_t agoraMs) = 0;
};

// Decisions arrive only through the webhook; reading never decides anything.
class ProvedorWebhook final : public Provedor {
public:
  std::string_view nome() const override { return "webhook"; }
  std::optional<Desfecho> consultar(const Cobranca&, std::int64_t) override { return std::nullopt; }
};

// Approves every charge once `atrasoMs` have passed since it was made, as if the
// customer had paid at that moment. For demos and tests only.
class ProvedorSimulado final : public Provedor {
public:
  explicit ProvedorSimulado(std::int64_t atrasoMs) : atrasoMs_(atrasoMs) {}
  std::string_view nome() const override { return "simulado"; }
  std::optional<Desfecho> consultar(const Cobranca& cobranca, std::int64_t agoraMs) override;

private:
  std::int64_t atrasoMs_;
};

// atrasoMs below 0 means no simulation: the webhook alone decides.
std::unique_ptr<Provedor> criar(std::int64_t atrasoSimuladoMs);

// True when an undecided charge made at criadaEmMs has outlived prazoMs at agoraMs.
bool expirou(std::int64_t criadaEmMs, std::int64_t agoraMs, std::int64_t prazoMs);

// ---- webhook ---------------------------------------------------------------

// Compares the shared secret in constant time (no early exit, no length leak).
// An empty configured secret turns the webhook off: nothing matches it.
bool segredoConfere(std::string_view configurado, std::string_view recebido);

// The webhook's body: {"transacaoId" or "txid", "status": "APROVADO"|"CANCELADO",
// optional "idTransacaoExterna", "nsuTransacao", "codigoAutorizacao"}.
struct Notificacao {
  std::optional<std::string> transacaoId;
  std::optional<std::string> txid;
  Desfecho desfecho;
};
// The notification, or the reason it is malformed.
std::variant<Notificacao, std::string> lerNotificacao(const nlohmann::json& body, std::int64_t agoraMs);

}  // namespace tw::provider
