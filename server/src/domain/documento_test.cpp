/*
 * Runs the validators on tables of good and bad numbers, then checks mask removal. The bad ones
 * cover wrong digits, wrong lengths, a letter, empty text and repeated digits.
 */
#include "domain/documento.h"

#include <gtest/gtest.h>

using namespace tw::documento;

TEST(Documento, CpfCheckDigits) {
  struct Case {
    const char* digits;
    bool ok;
  } cases[] = {
      {"52998224725", true},                            // well-known valid sample
      {"11144477735", true},   {"52998224724", false},  // second digit wrong
      {"52998224715", false},                           // first digit wrong
      {"11111111111", false},                           // repeated digits pass the arithmetic but are never issued
      {"5299822472", false},                            // short
      {"529982247250", false},                          // long
      {"5299822472a", false},  {"", false},
  };
  for (auto& c : cases) EXPECT_EQ(cpfValido(c.digits), c.ok) << c.digits;
}

// 11222333000182 breaks the second check digit and 11222333000191 the first. Fourteen zeros have a
// weighted sum of 0 and so satisfy the arithmetic; only the repeated-digit rule refuses them.
TEST(Documento, CnpjCheckDigits) {
  struct Case {
    const char* digits;
    bool ok;
  } cases[] = {
      {"11222333000181", true},  {"45723174000110", true},  {"11222333000182", false},
      {"11222333000191", false}, {"00000000000000", false}, {"1122233300018", false},
  };
  for (auto& c : cases) EXPECT_EQ(cnpjValido(c.digits), c.ok) << c.digits;
}

TEST(Documento, DigitsOnly) {
  EXPECT_EQ(soDigitos("529.982.247-25"), "52998224725");
  EXPECT_EQ(soDigitos("11.222.333/0001-81"), "11222333000181");
  EXPECT_EQ(soDigitos(""), "");
}
