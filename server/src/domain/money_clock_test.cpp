#include <gtest/gtest.h>

#include "domain/clock.h"
#include "domain/money.h"

using namespace tw::domain;

TEST(Money, ParsesReaisToCentsRoundingHalfUp) {
  struct Case {
    nlohmann::json in;
    std::optional<int64_t> cents;
  } cases[] = {{12, 1200},       {12.5, 1250},     {1.005, 101},   {0.1, 10},          {"12,50", 1250},
               {"1234.567", 123457}, {-2.5, -250}, {"abc", std::nullopt}, {true, std::nullopt},
               {nlohmann::json::object(), std::nullopt}, {"", std::nullopt}, {1e20, std::nullopt}};
  for (auto& c : cases) EXPECT_EQ(parse_cents(c.in), c.cents) << c.in.dump();
  EXPECT_EQ(reais(12345).dump(), "123.45");
  EXPECT_EQ(format_brl(123450), "R$ 1.234,50");
}

TEST(Clock, IsoAndSaoPauloDays) {
  auto t = parse_iso("2025-03-01T02:30:00Z");
  ASSERT_TRUE(t);
  EXPECT_EQ(to_iso(*t), "2025-03-01T02:30:00Z");
  EXPECT_EQ(local_month_ref(*t), "2025-02");  // still February in São Paulo
  EXPECT_EQ(to_iso(*parse_iso("2025-03-01T00:00:00-03:00")), "2025-03-01T03:00:00Z");
  EXPECT_EQ(to_iso(local_midnight_utc(std::chrono::year{2025} / 3 / 1)), "2025-03-01T03:00:00Z");
  auto range = local_month_range("2025-12");
  ASSERT_TRUE(range);
  EXPECT_EQ(to_iso(range->second), "2026-01-01T03:00:00Z");
  for (auto bad : {"2025-02-30", "2025-13-01", "ontem", "2025-03-01T25:00:00Z", "2025-03-01Tx"})
    EXPECT_FALSE(parse_iso(bad)) << bad;
}
