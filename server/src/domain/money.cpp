/*
 * Converts between integer cents and the forms amounts take outside: JSON numbers, typed text and
 * formatted strings. JSON floats and strings both end in parse_cents_text, which works on decimal
 * digits, so rounding does not depend on how a double is stored. Formatting goes the other way
 * through an unsigned magnitude, with the sign added separately.
 */
#include "domain/money.h"

#include <cmath>
#include <cstdio>

namespace tw::domain {

double reais_valor(int64_t cents) {
  // Exact for any realistic amount: the division result is the closest double to the decimal.
  return static_cast<double>(cents) / 100.0;
}

nlohmann::json reais(int64_t cents) { return reais_valor(cents); }

std::optional<int64_t> parse_cents_text(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool neg = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) neg = text[i++] == '-';
  int64_t whole = 0;
  int digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    // Thirteen digits at most keep whole * 100 far inside int64; leading zeros count too.
    if (++digits > 13) return std::nullopt;
    whole = whole * 10 + (text[i++] - '0');
  }
  int64_t frac = 0;
  int fdigits = 0;
  bool round_up = false;
  if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      // Two decimals are kept and the third alone decides the rounding: 1.005 leaves frac 0 with
      // round_up set, giving 101, while 12.349 gives 1235. Later digits are read but change
      // nothing.
      if (fdigits < 2)
        frac = frac * 10 + (text[i] - '0');
      else if (fdigits == 2)
        round_up = text[i] >= '5';
      ++fdigits;
      ++i;
    }
  }
  // Scientific notation as printed by JSON serialisers for tiny/huge doubles.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    // Reparses the whole text, sign included, so the digits gathered so far are dropped.
    double v = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(v) || std::fabs(v) > 1e13) return std::nullopt;
    return static_cast<int64_t>(std::llround(v * 100.0));
  }
  while (i < text.size() && text[i] == ' ') ++i;
  if (i != text.size() || (digits == 0 && fdigits == 0)) return std::nullopt;
  // A single decimal means tenths: "12.5" has frac 5, which must become 50.
  if (fdigits == 1) frac *= 10;
  int64_t cents = whole * 100 + frac + (round_up ? 1 : 0);
  return neg ? -cents : cents;
}

std::optional<int64_t> parse_cents(const nlohmann::json& value) {
  if (value.is_number_integer()) {
    auto v = value.get<int64_t>();
    if (v > 10000000000000LL || v < -10000000000000LL) return std::nullopt;
    return v * 100;
  }
  if (value.is_number_float()) {
    double d = value.get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    // dump writes the shortest text that reads back as the same double, so 1.005 arrives as typed.
    return parse_cents_text(value.dump());
  }
  if (value.is_string()) return parse_cents_text(value.get<std::string>());
  return std::nullopt;
}

namespace {
uint64_t magnitude(int64_t cents) {
  // Negating in unsigned arithmetic also works for the lowest int64, whose positive value does not
  // fit in int64.
  return cents < 0 ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
}
std::string two_digits(uint64_t c) {
  char frac[4];
  std::snprintf(frac, sizeof frac, "%02u", unsigned(c % 100));
  return frac;
}
}  // namespace

std::string format_decimal(int64_t cents) {
  uint64_t c = magnitude(cents);
  return (cents < 0 ? "-" : "") + std::to_string(c / 100) + "." + two_digits(c);
}

std::string format_brl(int64_t cents) {
  bool neg = cents < 0;
  uint64_t c = magnitude(cents);
  std::string whole = std::to_string(c / 100);
  std::string grouped;
  for (size_t i = 0; i < whole.size(); ++i) {
    // A dot goes in wherever a multiple of three digits remains: 1234567 gets one with 6 left and
    // one with 3 left, giving 1.234.567.
    if (i && (whole.size() - i) % 3 == 0) grouped += '.';
    grouped += whole[i];
  }
  return std::string(neg ? "-R$ " : "R$ ") + grouped + "," + two_digits(c);
}

}  // namespace tw::domain
