#pragma once
// Order change history: the per-type summary and the moment fields shown beside each change.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tw::timeline {

// Seconds east of UTC in the company's time zone at a UTC instant (seconds since the epoch).
using OffsetFn = std::function<int(std::int64_t utcSeconds)>;

struct Alteracao {
  std::string tipo;            // STATUS_PEDIDO, STATUS_PAGAMENTO, STATUS_FORMA_ENTREGA, VALOR_TOTAL...
  std::int64_t momentoMs = 0;  // UTC
  std::string usuario, valorAnterior, valorNovo, observacao;
};

// One entry per change type, newest change first (ties in the usual type order), with the
// current value, the moment of the last change, the count and the users in order of first
// appearance. `entradas` may come in any order.
nlohmann::json resumir(std::vector<Alteracao> entradas);

// Whole-minute precision is what the screens show; two decimals keep "5.7 hours" readable.
double horasDesde(std::int64_t momentoMs, std::int64_t agoraMs);
// "dd/mm/yyyy HH:MM" in the company's zone.
std::string dataFormatada(std::int64_t momentoMs, const OffsetFn& offset);

// ---- calendar helpers (proleptic Gregorian, no leap seconds) ----------------------------
std::int64_t diasDesdeEpoca(int ano, int mes, int dia);
void civil(std::int64_t dias, int& ano, int& mes, int& dia);
// "2025-03-10T03:00:00.000Z"
std::string isoUtc(std::int64_t ms);
// ISO-8601 date-time with Z, an offset (+hh:mm / -hhmm) or none (read as UTC); a bare date is
// midnight UTC. Fractions of a second are kept to the millisecond.
std::optional<std::int64_t> lerIso(std::string_view texto);
// Local wall-clock milliseconds -> UTC, for a zone whose offset is given per UTC instant.
std::int64_t localParaUtc(std::int64_t localMs, const OffsetFn& offset);

}  // namespace tw::timeline
