/*
 * Turns a month reference into a UTC window and spreads revenue and orders over its local days.
 * janela() must come first, since serieDiaria() relies on its validated text and its bounds. The
 * zone enters only through the offset function, which should be the same one in both calls.
 */
#include "domain/dashboard.h"

#include <cstdio>
#include <map>

namespace tw::dashboard {

std::optional<JanelaMes> janela(std::string_view ref, const timeline::OffsetFn& offset) {
  if (ref.size() != 7 || ref[4] != '-') return std::nullopt;
  int y = 0, m = 0;
  // Builds both numbers digit by digit: "2025-03" gives y = 2025 and m = 3.
  for (int i = 0; i < 7; ++i) {
    if (i == 4) continue;
    if (ref[static_cast<size_t>(i)] < '0' || ref[static_cast<size_t>(i)] > '9') return std::nullopt;
    (i < 4 ? y : m) = (i < 4 ? y : m) * 10 + (ref[static_cast<size_t>(i)] - '0');
  }
  if (y < 1900 || m < 1 || m > 12) return std::nullopt;
  int ny = m == 12 ? y + 1 : y, nm = m == 12 ? 1 : m + 1;
  JanelaMes j;
  j.refMes = std::string(ref);
  j.inicioMs = timeline::localParaUtc(timeline::diasDesdeEpoca(y, m, 1) * 86'400'000, offset);
  // The end is converted on its own, so a month in which the offset changes still gets correct
  // bounds.
  j.fimMs = timeline::localParaUtc(timeline::diasDesdeEpoca(ny, nm, 1) * 86'400'000, offset);
  return j;
}

std::string mesAtual(std::int64_t agoraMs, const timeline::OffsetFn& offset) {
  std::int64_t s = agoraMs / 1000;
  std::int64_t local = s + offset(s);
  int y, m, d;
  timeline::civil(local / 86400 - (local % 86400 < 0), y, m, d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d", y, m);
  return buf;
}

std::string diaLocal(std::int64_t utcMs, const timeline::OffsetFn& offset) {
  // Division truncates towards zero, so one is taken off for negative remainders: -500 ms becomes
  // second -1, not 0. The day division below does the same.
  std::int64_t s = utcMs / 1000 - (utcMs % 1000 < 0);
  std::int64_t local = s + offset(s);
  int y, m, d;
  timeline::civil(local / 86400 - (local % 86400 < 0), y, m, d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return buf;
}

std::vector<DiaSerie> serieDiaria(const JanelaMes& j, const std::vector<Lancamento>& receitas,
                                  const std::vector<std::int64_t>& emissoes, const timeline::OffsetFn& offset) {
  int y = std::stoi(j.refMes.substr(0, 4)), m = std::stoi(j.refMes.substr(5, 2));
  int ny = m == 12 ? y + 1 : y, nm = m == 12 ? 1 : m + 1;
  auto dias = timeline::diasDesdeEpoca(ny, nm, 1) - timeline::diasDesdeEpoca(y, m, 1);
  std::vector<DiaSerie> serie;
  // Maps each day's text to its position in `serie`, so days without entries still appear with
  // zeros.
  std::map<std::string, size_t> indice;
  for (int d = 1; d <= dias; ++d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    indice[buf] = serie.size();
    serie.push_back({buf, 0, 0});
  }
  // Returns a pointer into `serie`, valid because the vector no longer grows. The end is
  // exclusive: an instant equal to fimMs belongs to the next month.
  auto dia = [&](std::int64_t ms) -> DiaSerie* {
    if (ms < j.inicioMs || ms >= j.fimMs) return nullptr;
    auto it = indice.find(diaLocal(ms, offset));
    return it == indice.end() ? nullptr : &serie[it->second];
  };
  for (const auto& r : receitas)
    if (auto* d = dia(r.momentoMs)) d->faturamentoCents += r.cents;
  for (auto ms : emissoes)
    if (auto* d = dia(ms)) ++d->pedidos;
  return serie;
}

}  // namespace tw::dashboard
