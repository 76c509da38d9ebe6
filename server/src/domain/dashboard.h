#pragma once
// The dashboard's month: a "YYYY-MM" text read in the company's time zone.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

}  // namespace tw::dashboard
