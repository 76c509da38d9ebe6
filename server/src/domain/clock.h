// Time helpers. Stored and sent timestamps are UTC ISO 8601 ("2025-03-01T14:05:09Z"), which sort
// as text on both databases. The shop's local time is America/Sao_Paulo: UTC-3 all year (Brazil has
// had no daylight saving time since 2019), used for "today", month boundaries and deadlines.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tw::domain {

using SysSeconds = std::chrono::sys_seconds;

// Test hook: when set (seconds since the epoch), now() returns it instead of the clock.
void set_fixed_now(std::optional<int64_t> epoch_seconds);

SysSeconds now();
int64_t now_epoch();
std::string now_iso();  // UTC, seconds precision, trailing Z
std::string to_iso(SysSeconds t);
// Accepts "YYYY-MM-DD", "YYYY-MM-DDTHH:MM[:SS[.fff]]" with "Z", "+hh:mm"/"-hh:mm" or no zone
// (no zone = UTC). Returns nullopt for anything else or an impossible date.
std::optional<SysSeconds> parse_iso(std::string_view text);

constexpr std::chrono::seconds kSaoPauloOffset{-3 * 3600};

// Local (America/Sao_Paulo) calendar helpers.
std::chrono::year_month_day local_date(SysSeconds t);
SysSeconds local_midnight_utc(std::chrono::year_month_day d);  // local 00:00 of that day, as UTC
std::string local_month_ref(SysSeconds t);                     // "2025-03"
// [first instant, first instant of next month) of a "YYYY-MM" local month; nullopt when malformed.
std::optional<std::pair<SysSeconds, SysSeconds>> local_month_range(std::string_view ref);

}  // namespace tw::domain
