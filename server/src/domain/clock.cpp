/*
 * Supplies the current time and converts between UTC seconds, ISO text and the shop's local
 * calendar. Everything that needs the present goes through now(), so fixing the time once also
 * changes now_epoch() and now_iso(). Local days and months are found by shifting with
 * kSaoPauloOffset before cutting to a day, and shifted back to give UTC bounds.
 */
#include "domain/clock.h"

#include <atomic>
#include <charconv>
#include <cstdio>

namespace tw::domain {

using namespace std::chrono;

namespace {
// INT64_MIN means no fixed time is set, which leaves 0 and negative epochs usable as fixed values.
std::atomic<int64_t> g_fixed{INT64_MIN};

// Digits are checked by hand because from_chars would accept a minus sign. `out` is left untouched
// on failure, so callers must test the result before using it.
bool read_int(std::string_view s, size_t pos, size_t len, int& out) {
  if (pos + len > s.size()) return false;
  for (size_t i = pos; i < pos + len; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  std::from_chars(s.data() + pos, s.data() + pos + len, out);
  return true;
}
}  // namespace

void set_fixed_now(std::optional<int64_t> epoch_seconds) { g_fixed = epoch_seconds.value_or(INT64_MIN); }

SysSeconds now() {
  int64_t f = g_fixed.load();
  if (f != INT64_MIN) return SysSeconds{seconds{f}};
  return time_point_cast<seconds>(system_clock::now());
}

int64_t now_epoch() { return now().time_since_epoch().count(); }

std::string to_iso(SysSeconds t) {
  // floor rounds towards the past, so the time of day stays non-negative even before 1970.
  auto dp = floor<days>(t);
  year_month_day ymd{dp};
  hh_mm_ss hms{t - dp};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(ymd.year()), unsigned(ymd.month()),
                unsigned(ymd.day()), int(hms.hours().count()), int(hms.minutes().count()), int(hms.seconds().count()));
  return buf;
}

std::string now_iso() { return to_iso(now()); }

std::optional<SysSeconds> parse_iso(std::string_view s) {
  int y, mo, d, h = 0, mi = 0, se = 0;
  // Evaluation order matters: the length test comes before s[4] and s[7] are read.
  if (!read_int(s, 0, 4, y) || s.size() < 10 || s[4] != '-' || !read_int(s, 5, 2, mo) || s[7] != '-' ||
      !read_int(s, 8, 2, d))
    return std::nullopt;
  year_month_day ymd{year{y}, month{unsigned(mo)}, day{unsigned(d)}};
  if (!ymd.ok()) return std::nullopt;
  size_t pos = 10;
  seconds offset{0};
  if (pos < s.size()) {
    if (s[pos] != 'T' && s[pos] != ' ') return std::nullopt;
    if (!read_int(s, pos + 1, 2, h) || s.size() < pos + 6 || s[pos + 3] != ':' || !read_int(s, pos + 4, 2, mi))
      return std::nullopt;
    pos += 6;
    if (pos < s.size() && s[pos] == ':') {
      if (!read_int(s, pos + 1, 2, se)) return std::nullopt;
      pos += 3;
      // Fraction digits are skipped, not rounded: 09.999 stays at second 9.
      if (pos < s.size() && s[pos] == '.') {
        ++pos;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') ++pos;
      }
    }
    if (h > 23 || mi > 59 || se > 60) return std::nullopt;
    if (pos < s.size()) {
      if (s[pos] == 'Z' && pos + 1 == s.size()) {
      } else if ((s[pos] == '+' || s[pos] == '-') && s.size() == pos + 6 && s[pos + 3] == ':') {
        int oh, om;
        if (!read_int(s, pos + 1, 2, oh) || !read_int(s, pos + 4, 2, om)) return std::nullopt;
        offset = hours{oh} + minutes{om};
        if (s[pos] == '-') offset = -offset;
      } else {
        return std::nullopt;
      }
    }
  }
  // The offset is how far the written time is ahead of UTC, so it is subtracted: 11:05:09-03:00
  // becomes 14:05:09Z.
  return SysSeconds{sys_days{ymd}} + hours{h} + minutes{mi} + seconds{se} - offset;
}

year_month_day local_date(SysSeconds t) { return year_month_day{floor<days>(t + kSaoPauloOffset)}; }

SysSeconds local_midnight_utc(year_month_day d) { return SysSeconds{sys_days{d}} - kSaoPauloOffset; }

std::string local_month_ref(SysSeconds t) {
  auto d = local_date(t);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02u", int(d.year()), unsigned(d.month()));
  return buf;
}

std::optional<std::pair<SysSeconds, SysSeconds>> local_month_range(std::string_view ref) {
  int y, m;
  if (ref.size() != 7 || ref[4] != '-' || !read_int(ref, 0, 4, y) || !read_int(ref, 5, 2, m) || m < 1 || m > 12)
    return std::nullopt;
  year_month first{year{y}, month{unsigned(m)}};
  // year_month arithmetic carries the year, so 2024-12 is followed by 2025-01.
  auto next = first + months{1};
  return std::pair{local_midnight_utc(first / 1), local_midnight_utc(next / 1)};
}

}  // namespace tw::domain
