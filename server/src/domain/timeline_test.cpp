/*
 * Pins the history summary, the displayed moments and the ISO reader. Moments are written as ISO
 * text and read by lerIso, so a fault there can also surface in the summary and display tests.
 */
#include "domain/timeline.h"

#include <gtest/gtest.h>

using namespace tw::timeline;

namespace {
// A constant offset keeps the results independent of the machine's time zone data.
const OffsetFn saoPaulo = [](std::int64_t) { return -3 * 3600; };
// The result is dereferenced unchecked, so pass valid text only.
std::int64_t iso(const char* s) { return *lerIso(s); }
}  // namespace

// The history is deliberately out of order: the last entry is older than the one before it.
// Payment comes first because its latest change is on 12 March, against 11 March for the order
// status.
TEST(Timeline, OneEntryPerTypeNewestFirst) {
  std::vector<Alteracao> h = {
      {"STATUS_PEDIDO", iso("2025-03-10T12:00:00Z"), "ana", "", "E", "Pedido criado"},
      {"STATUS_PAGAMENTO", iso("2025-03-10T12:00:00Z"), "ana", "", "P", ""},
      {"STATUS_PAGAMENTO", iso("2025-03-11T09:00:00Z"), "bia", "P", "I", ""},
      {"STATUS_PAGAMENTO", iso("2025-03-12T09:00:00Z"), "ana", "I", "C", ""},
      {"STATUS_PEDIDO", iso("2025-03-11T10:00:00Z"), "caio", "E", "S", ""},
  };
  auto t = resumir(h);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0]["tipoAlteracao"], "STATUS_PAGAMENTO");
  EXPECT_EQ(t[0]["valorAtual"], "C");
  EXPECT_EQ(t[0]["totalAlteracoes"], 3);
  // ana made two payment changes but is listed once, at her first appearance.
  EXPECT_EQ(t[0]["usuariosEnvolvidos"], nlohmann::json({"ana", "bia"}));
  EXPECT_EQ(t[0]["ultimaAlteracao"], "2025-03-12T09:00:00.000Z");
  EXPECT_EQ(t[1]["valorAtual"], "S");
  EXPECT_EQ(t[1]["usuariosEnvolvidos"], nlohmann::json({"ana", "caio"}));
}

TEST(Timeline, HoursAndFormattedMomentInTheCompanyZone) {
  auto m = iso("2025-03-10T02:30:00Z");  // still 9 March in São Paulo
  EXPECT_EQ(dataFormatada(m, saoPaulo), "09/03/2025 23:30");
  // 42 minutes are 0.7 of an hour, hence 5.7.
  EXPECT_DOUBLE_EQ(horasDesde(m, m + 5 * 3600000 + 42 * 60000), 5.7);
  EXPECT_DOUBLE_EQ(horasDesde(m, m - 1000), 0.0);
}

TEST(Timeline, IsoReading) {
  // A null out means the text must be refused. Valid text is compared after isoUtc writes it back,
  // so the +0100 case lands on the previous day, at 23:00:00.500.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"2025-03-10T03:00:00.000Z", "2025-03-10T03:00:00.000Z"},
      {"2025-03-10T00:00:00-03:00", "2025-03-10T03:00:00.000Z"},
      {"2025-03-10T00:00:00.5+0100", "2025-03-09T23:00:00.500Z"},
      {"2025-03-10", "2025-03-10T00:00:00.000Z"},
      {"2024-02-29T10:00:00Z", "2024-02-29T10:00:00.000Z"},
      {"2025-02-29T10:00:00Z", nullptr},
      {"2025-13-01", nullptr},
      {"10/03/2025", nullptr},
      {"2025-03-10T25:00:00Z", nullptr},
      {"2025-03-10Tjunk", nullptr},
  };
  for (auto& c : cases) {
    auto v = lerIso(c.in);
    if (c.out) {
      ASSERT_TRUE(v) << c.in;
      EXPECT_EQ(isoUtc(*v), c.out);
    } else {
      EXPECT_FALSE(v) << c.in;
    }
  }
}
