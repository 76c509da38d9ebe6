/*
 * Strips masks from taxpayer numbers and verifies their two check digits. The validators accept
 * bare digits only, so masked text must go through soDigitos() first.
 */
#include "domain/documento.h"

#include <algorithm>

namespace tw::documento {

std::string soDigitos(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c >= '0' && c <= '9') out.push_back(c);
  return out;
}

namespace {

bool allDigits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool allSame(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [&](char c) { return c == s.front(); });
}

// Modulo-11 digit over the first n digits with the given weights.
int mod11Digit(std::string_view s, const int* weights, int n) {
  int sum = 0;
  for (int i = 0; i < n; ++i) sum += (s[static_cast<size_t>(i)] - '0') * weights[i];
  // For 529982247 with weights 10 down to 2 the sum is 295; 295 % 11 is 9, so the digit is 11 - 9
  // = 2. Remainders 0 and 1 would give 11 or 10, which are not single digits, so they map to 0.
  int r = sum % 11;
  return r < 2 ? 0 : 11 - r;
}

}  // namespace

bool cpfValido(std::string_view d) {
  if (d.size() != 11 || !allDigits(d) || allSame(d)) return false;
  static const int w1[] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
  static const int w2[] = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
  // The second digit's sum includes the first check digit.
  return mod11Digit(d, w1, 9) == d[9] - '0' && mod11Digit(d, w2, 10) == d[10] - '0';
}

bool cnpjValido(std::string_view d) {
  if (d.size() != 14 || !allDigits(d) || allSame(d)) return false;
  static const int w1[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  static const int w2[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  return mod11Digit(d, w1, 12) == d[12] - '0' && mod11Digit(d, w2, 13) == d[13] - '0';
}

}  // namespace tw::documento
