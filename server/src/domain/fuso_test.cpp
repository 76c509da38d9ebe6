#include <gtest/gtest.h>

#include "domain/dashboard.h"
#include "domain/fuso.h"
#include "domain/timeline.h"

using namespace tw;

// Offsets come from the IANA database, daylight saving included: São Paulo kept summer time
// until 2019; Manaus and Rio Branco sit one and two hours behind it.
TEST(Fuso, OffsetsFromTheIanaDatabase) {
  struct Caso {
    const char* zona;
    const char* instante;
    int horas;
  } casos[] = {
      {"America/Sao_Paulo", "2025-03-10T12:00:00Z", -3}, {"America/Sao_Paulo", "2018-12-10T12:00:00Z", -2},
      {"America/Manaus", "2025-03-10T12:00:00Z", -4},    {"America/Rio_Branco", "2025-03-10T12:00:00Z", -5},
      {"Zona/Inexistente", "2025-03-10T12:00:00Z", -3},
  };
  for (auto& c : casos) {
    auto ms = timeline::lerIso(c.instante);
    ASSERT_TRUE(ms) << c.instante;
    EXPECT_EQ(fuso::offset(c.zona)(*ms / 1000), c.horas * 3600) << c.zona << " " << c.instante;
  }
  EXPECT_TRUE(fuso::valido("America/Rio_Branco"));
  EXPECT_FALSE(fuso::valido("Zona/Inexistente"));
  EXPECT_FALSE(fuso::valido(""));
}

// The dashboard's month and the history's day follow the company's zone.
TEST(Fuso, MonthAndDayBoundaries) {
  auto rioBranco = fuso::offset("America/Rio_Branco");
  auto j = dashboard::janela("2025-03", rioBranco);
  ASSERT_TRUE(j);
  EXPECT_EQ(timeline::isoUtc(j->inicioMs), "2025-03-01T05:00:00.000Z");
  EXPECT_EQ(timeline::isoUtc(j->fimMs), "2025-04-01T05:00:00.000Z");
  // 03:30 UTC on 1 April is still 31 March in Rio Branco, already 1 April in São Paulo.
  auto ms = *timeline::lerIso("2025-04-01T03:30:00Z");
  EXPECT_EQ(dashboard::mesAtual(ms, rioBranco), "2025-03");
  EXPECT_EQ(timeline::dataFormatada(ms, rioBranco), "31/03/2025 22:30");
  EXPECT_EQ(timeline::dataFormatada(ms, fuso::offset("America/Sao_Paulo")), "01/04/2025 00:30");
}
