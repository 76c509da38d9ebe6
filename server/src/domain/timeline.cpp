/*
 * Summarizes an order's changes by type and converts between epoch milliseconds, calendar dates
 * and ISO text. resumir sorts, groups and formats the history, while the date functions all rest
 * on the pair diasDesdeEpoca and civil, which count days from 1970-01-01. Time zones enter only as
 * a caller's offset function. Divisions of moments round down, so instants before 1970 keep a
 * non-negative time of day.
 */
#include "domain/timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace tw::timeline {

namespace {
// The position serves as a rank for ties; unknown types share rank 4 and so come last.
int ordemTipo(const std::string& t) {
  static const char* ordem[] = {"STATUS_PEDIDO", "STATUS_PAGAMENTO", "STATUS_FORMA_ENTREGA", "VALOR_TOTAL"};
  for (int i = 0; i < 4; ++i)
    if (t == ordem[i]) return i;
  return 4;
}

// C++ division rounds toward zero; this rounds down. For -1 and 1000 it gives -1, where plain
// division gives 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
}  // namespace

nlohmann::json resumir(std::vector<Alteracao> e) {
  // Oldest first, so that the last change seen in each group is the current one. The stable sort
  // lets the later entry in the input win when moments are equal.
  std::stable_sort(e.begin(), e.end(), [](auto& a, auto& b) { return a.momentoMs < b.momentoMs; });
  struct Grupo {
    std::string tipo, valorAtual;
    std::int64_t ultima = 0;
    int total = 0;
    std::vector<std::string> usuarios;
  };
  std::vector<Grupo> grupos;
  for (auto& a : e) {
    auto it = std::find_if(grupos.begin(), grupos.end(), [&](auto& g) { return g.tipo == a.tipo; });
    if (it == grupos.end()) it = grupos.insert(grupos.end(), Grupo{a.tipo, {}, 0, 0, {}});
    it->valorAtual = a.valorNovo;
    it->ultima = a.momentoMs;
    it->total++;
    // Changes without a user still count in the total but add no name; each name is kept once, at
    // its first appearance.
    if (!a.usuario.empty() && std::find(it->usuarios.begin(), it->usuarios.end(), a.usuario) == it->usuarios.end())
      it->usuarios.push_back(a.usuario);
  }
  // Groups are now ordered newest first, the reverse of the order in which they were filled.
  std::stable_sort(grupos.begin(), grupos.end(), [](auto& a, auto& b) {
    if (a.ultima != b.ultima) return a.ultima > b.ultima;
    return ordemTipo(a.tipo) < ordemTipo(b.tipo);
  });
  static const std::map<std::string, std::string> descricoes = {{"STATUS_PEDIDO", "Status do pedido"},
                                                                {"STATUS_PAGAMENTO", "Situação do pagamento"},
                                                                {"STATUS_FORMA_ENTREGA", "Forma de entrega"},
                                                                {"VALOR_TOTAL", "Valor total"}};
  auto out = nlohmann::json::array();
  for (auto& g : grupos) {
    auto d = descricoes.find(g.tipo);
    out.push_back({{"tipoAlteracao", g.tipo},
                   {"descricaoTipo", d == descricoes.end() ? g.tipo : d->second},
                   {"valorAtual", g.valorAtual},
                   {"ultimaAlteracao", isoUtc(g.ultima)},
                   {"totalAlteracoes", g.total},
                   {"usuariosEnvolvidos", g.usuarios}});
  }
  return out;
}

double horasDesde(std::int64_t momentoMs, std::int64_t agoraMs) {
  double h = static_cast<double>(agoraMs - momentoMs) / 3'600'000.0;
  if (h < 0) h = 0;  // a clock step backwards must not show a change "in the future"
  // Cuts to two decimals without rounding up: 5.999 hours shows as 5.99.
  return std::floor(h * 100.0) / 100.0;
}

std::string dataFormatada(std::int64_t momentoMs, const OffsetFn& offset) {
  std::int64_t s = floorDiv(momentoMs, 1000);
  // The offset is looked up with the UTC second; the shifted value is then split as if it were
  // UTC, which yields the wall clock.
  std::int64_t local = s + offset(s);
  std::int64_t dias = floorDiv(local, 86400);
  std::int64_t seg = local - dias * 86400;
  int a, m, d;
  civil(dias, a, m, d);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d", d, m, a, static_cast<int>(seg / 3600),
                static_cast<int>(seg % 3600 / 60));
  return buf;
}

// Howard Hinnant's days_from_civil / civil_from_days.
std::int64_t diasDesdeEpoca(int y, int m, int d) {
  // Years run from March here, so January and February belong to the year before and the leap day
  // falls at the end.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Turns month and day into a day of the March-based year without a table: 1 March gives 0 and 1
  // January gives 306.
  const unsigned doy = (153 * static_cast<unsigned>(m + (m > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(d) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 Gregorian years have 146097 days, and 719468 is the distance from 0000-03-01 to
  // 1970-01-01.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civil(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out of the day count before dividing by 365, so the last day of a leap
  // year does not slip into the next year.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // Undoes the March-based year: January and February go back to the following calendar year.
  y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

std::string isoUtc(std::int64_t ms) {
  std::int64_t s = floorDiv(ms, 1000);
  // Since s was rounded down, this stays within 0 to 999: -1 ms gives second -1 and 999 ms.
  int milli = static_cast<int>(ms - s * 1000);
  std::int64_t dias = floorDiv(s, 86400);
  std::int64_t seg = s - dias * 86400;
  int a, m, d;
  civil(dias, a, m, d);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", a, m, d, static_cast<int>(seg / 3600),
                static_cast<int>(seg % 3600 / 60), static_cast<int>(seg % 60), milli);
  return buf;
}

// Reads left to right with one shared position i. ch moves on only when it matches, so optional
// parts can be tried in turn; num may stop halfway, so its failure must end the reading.
std::optional<std::int64_t> lerIso(std::string_view t) {
  size_t i = 0;
  auto num = [&](int n, int& out) {
    if (i + static_cast<size_t>(n) > t.size()) return false;
    out = 0;
    for (int k = 0; k < n; ++k) {
      char c = t[i++];
      if (c < '0' || c > '9') return false;
      out = out * 10 + (c - '0');
    }
    return true;
  };
  auto ch = [&](char c) {
    if (i < t.size() && t[i] == c) {
      ++i;
      return true;
    }
    return false;
  };
  int y, mo, d, h = 0, mi = 0, s = 0, milli = 0;
  if (!num(4, y) || !ch('-') || !num(2, mo) || !ch('-') || !num(2, d)) return std::nullopt;
  // A coarse check first; whether the day exists in that month is settled by the round trip below.
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || y < 1900 || y > 9999) return std::nullopt;
  int offsetMin = 0;
  if (i < t.size()) {
    if (!(ch('T') || ch(' '))) return std::nullopt;
    if (!num(2, h) || !ch(':') || !num(2, mi)) return std::nullopt;
    if (ch(':') && !num(2, s)) return std::nullopt;
    if (ch('.') || ch(',')) {
      int digits = 0;
      while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
        // Only three digits are kept and the rest are skipped: ".1234" gives 123.
        if (digits < 3) milli = milli * 10 + (t[i] - '0');
        ++digits, ++i;
      }
      if (digits == 0) return std::nullopt;
      // Pads short fractions: ".5" becomes 500, not 5.
      for (int k = digits; k < 3; ++k) milli *= 10;
    }
    // Second 60 is accepted as a leap second and runs into the next minute in the sum below.
    if (h > 23 || mi > 59 || s > 60) return std::nullopt;
    if (ch('Z') || ch('z')) {
    } else if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
      int sign = t[i++] == '-' ? -1 : 1, oh, om;
      if (!num(2, oh)) return std::nullopt;
      // The colon is optional, so "+01:00" and "+0100" read alike.
      ch(':');
      if (!num(2, om)) return std::nullopt;
      offsetMin = sign * (oh * 60 + om);
    }
    // Trailing text makes the whole value invalid.
    if (i != t.size()) return std::nullopt;
  }
  // Reject 31 February and the like by a round trip.
  int ry, rm, rd;
  civil(diasDesdeEpoca(y, mo, d), ry, rm, rd);
  if (ry != y || rm != mo || rd != d) return std::nullopt;
  // The offset is subtracted because it lies east of UTC: midnight at -03:00 has offsetMin -180,
  // which adds three hours and gives 03:00 UTC.
  std::int64_t secs = diasDesdeEpoca(y, mo, d) * 86400 + h * 3600 + mi * 60 + s - offsetMin * 60;
  return secs * 1000 + milli;
}

std::int64_t localParaUtc(std::int64_t localMs, const OffsetFn& offset) {
  std::int64_t localS = floorDiv(localMs, 1000);
  // The offset function wants a UTC second, which is not known yet, so the local second stands in
  // for it at first. With a steady offset of -10800, local 0 gives 10800 in both passes.
  std::int64_t guess = localS - offset(localS);
  guess = localS - offset(guess);  // second pass settles offsets that change near the instant
  // Puts back the milliseconds that the rounding to seconds removed.
  return guess * 1000 + (localMs - localS * 1000);
}

}  // namespace tw::timeline
