#pragma once
// The dashboard's month: a "YYYY-MM" text read in the company's time zone.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/timeline.h"

namespace tw::dashboard {

struct JanelaMes {
  std::string refMes;         // "2025-03"
  std::int64_t inicioMs = 0;  // first instant of the month, UTC
  std::int64_t fimMs = 0;     // first instant of the next month, UTC (exclusive)
};

// nullopt when `refMes` is not a valid YYYY-MM.
std::optional<JanelaMes> janela(std::string_view refMes, const timeline::OffsetFn& offset);
// The month the company is living at `agoraMs`.
std::string mesAtual(std::int64_t agoraMs, const timeline::OffsetFn& offset);

// The company's calendar day ("2025-03-01") at a UTC instant. Every daily figure is bucketed
// through here, so a change of time-zone rules has one place to follow.
std::string diaLocal(std::int64_t utcMs, const timeline::OffsetFn& offset);

// Money that counts as revenue at a moment: an approval (positive) or a refund (negative).
struct Lancamento {
  std::int64_t momentoMs = 0;
  std::int64_t cents = 0;
};

struct DiaSerie {
  std::string dia;  // "2025-03-01"
  std::int64_t faturamentoCents = 0;
  std::int64_t pedidos = 0;
};

// One entry per day of the month of `j`, in order: the revenue entries and the orders issued
// (moments in UTC ms) that fall on each local day. Anything outside the window is left out.
std::vector<DiaSerie> serieDiaria(const JanelaMes& j, const std::vector<Lancamento>& receitas,
                                  const std::vector<std::int64_t>& emissoes, const timeline::OffsetFn& offset);

}  // namespace tw::dashboard
