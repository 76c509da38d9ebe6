/*
 * Settles how a charge ends, either by a simulated delay or by a webhook body that is checked and
 * turned into an outcome. criar picks the provider from the delay; consultar is then asked about
 * open charges, while segredoConfere and lerNotificacao serve the webhook, and both paths end in a
 * Desfecho. The current time is passed in by the caller, so no function here reads a clock.
 */
#include "domain/provider.h"

#include <nlohmann/json.hpp>

#include "domain/pagamento.h"

namespace tw::provider {

namespace {

// Absent, non-string and empty values all become nullopt, so callers need a single test. Longer
// text is cut to 100 bytes, not refused.
std::optional<std::string> textoOpcional(const nlohmann::json& body, const char* campo) {
  auto it = body.find(campo);
  if (it == body.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) return std::nullopt;
  return it->get<std::string>().substr(0, 100);
}

// Short stable digits derived from the txid, so a simulated approval looks like a
// card network's answer in the transactions list.
std::string digitos(std::string_view txid, std::uint64_t sal, std::size_t n) {
  // The salt alters the starting value, so one txid gives different digit runs for the NSU and the
  // authorization code. Digits come out lowest first: a hash ending in 123 starts the text with
  // "321".
  std::uint64_t h = 1469598103934665603ull ^ sal;
  for (unsigned char c : txid) h = (h ^ c) * 1099511628211ull;
  std::string out;
  for (std::size_t i = 0; i < n; ++i, h /= 10) out += static_cast<char>('0' + h % 10);
  return out;
}

}  // namespace

std::optional<Desfecho> ProvedorSimulado::consultar(const Cobranca& c, std::int64_t agoraMs) {
  // With a delay of 3000, a charge made at 1000000 is undecided at 1002999 and approved at
  // 1003000.
  if (agoraMs - c.criadaEmMs < atrasoMs_) return std::nullopt;
  Desfecho d;
  d.status = std::string(pagamento::kAprovado);
  d.momentoMs = c.criadaEmMs + atrasoMs_;
  d.idTransacaoExterna = "SIM-" + c.txid;
  d.nsuTransacao = digitos(c.txid, 1, 9);
  d.codigoAutorizacao = digitos(c.txid, 2, 6);
  return d;
}

std::unique_ptr<Provedor> criar(std::int64_t atrasoSimuladoMs) {
  // Zero still simulates: the charge is approved as soon as it is read.
  if (atrasoSimuladoMs >= 0) return std::make_unique<ProvedorSimulado>(atrasoSimuladoMs);
  return std::make_unique<ProvedorWebhook>();
}

bool expirou(std::int64_t criadaEmMs, std::int64_t agoraMs, std::int64_t prazoMs) {
  return prazoMs > 0 && agoraMs - criadaEmMs >= prazoMs;
}

bool segredoConfere(std::string_view configurado, std::string_view recebido) {
  // Without this, two empty strings would skip the loop and compare equal.
  if (configurado.empty()) return false;
  // Walk the configured secret's length whatever was received, folding every
  // difference (including a length mismatch) into one accumulator.
  unsigned diff = configurado.size() == recebido.size() ? 0u : 1u;
  for (std::size_t i = 0; i < configurado.size(); ++i) {
    // Zero stands in past the received end, so a configured trailing NUL would match; the length
    // bit already set in diff prevents that.
    const unsigned char r = i < recebido.size() ? static_cast<unsigned char>(recebido[i]) : 0;
    diff |= static_cast<unsigned char>(configurado[i]) ^ r;
  }
  return diff == 0;
}

std::variant<Notificacao, std::string> lerNotificacao(const nlohmann::json& body, std::int64_t agoraMs) {
  if (!body.is_object()) return std::string("Corpo da notificação inválido.");
  Notificacao n;
  n.transacaoId = textoOpcional(body, "transacaoId");
  n.txid = textoOpcional(body, "txid");
  if (!n.transacaoId && !n.txid) return std::string("Informe transacaoId ou txid.");
  auto status = textoOpcional(body, "status");
  if (!status || (*status != pagamento::kAprovado && *status != pagamento::kCancelado))
    return std::string("Status da notificação inválido (APROVADO ou CANCELADO).");
  n.desfecho.status = *status;
  // The outcome is dated by the caller's clock, not by the body.
  n.desfecho.momentoMs = agoraMs;
  n.desfecho.idTransacaoExterna = textoOpcional(body, "idTransacaoExterna");
  n.desfecho.nsuTransacao = textoOpcional(body, "nsuTransacao");
  n.desfecho.codigoAutorizacao = textoOpcional(body, "codigoAutorizacao");
  return n;
}

}  // namespace tw::provider
