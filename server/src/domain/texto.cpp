/*
 * Trims text and checks the shape of an e-mail address, both using the same set of blanks.
 */
#include "domain/texto.h"

namespace tw::domain {

namespace {
constexpr std::string_view kBlanks = " \t\r\n";
}  // namespace

std::string trim(std::string_view s) {
  auto b = s.find_first_not_of(kBlanks);
  if (b == std::string_view::npos) return {};
  auto e = s.find_last_not_of(kBlanks);
  return std::string(s.substr(b, e - b + 1));
}

bool valid_email(std::string_view e) {
  if (e.empty() || e.size() > 254 || e.find_first_of(kBlanks) != std::string_view::npos) return false;
  auto at = e.find('@');
  if (at == std::string_view::npos || at == 0 || e.find('@', at + 1) != std::string_view::npos) return false;
  auto dot = e.rfind('.');
  // Only the last dot counts, and it needs text on both sides after the "@": "a@.co" and "a@b."
  // fail.
  return dot != std::string_view::npos && dot > at + 1 && dot + 1 < e.size();
}

}  // namespace tw::domain
