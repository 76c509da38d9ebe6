// Money: integer cents inside the server, decimal reais (a JSON number) on the wire.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tw::domain {

// 12345 -> 123.45 (a JSON number with at most two decimals).
nlohmann::json reais(int64_t cents);
double reais_valor(int64_t cents);  // the same number

// Reads an amount in reais from a JSON number or a numeric text ("12.5", "12,50"), rounding half
// up (away from zero) to cents from the decimal text, so 1.005 becomes 101 cents rather than 100.
// nullopt for anything else (booleans, objects, NaN, more than 10^13 reais).
std::optional<int64_t> parse_cents(const nlohmann::json& value);
std::optional<int64_t> parse_cents_text(const std::string& text);

// "R$ 1.234,50", for messages shown to the staff.
std::string format_brl(int64_t cents);

// "1234.50": dot, two decimals, no grouping (the PIX payload).
std::string format_decimal(int64_t cents);

}  // namespace tw::domain
