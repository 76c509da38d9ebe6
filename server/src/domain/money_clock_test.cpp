/*
 * Pins down how amounts are read and printed and how instants map to São Paulo days and months.
 * Expected cents are written as integers and expected times as UTC text, so no comparison depends
 * on floating point or on the machine's local zone.
 */
#include <gtest/gtest.h>

#include <limits>

#include "domain/clock.h"
#include "domain/money.h"

using namespace tw::domain;

TEST(Money, ParsesReaisToCentsRoundingHalfUp) {
  struct Case {
    nlohmann::json in;
    std::optional<int64_t> cents;
  } cases[] = {{12, 1200},           {12.5, 1250},
               {1.005, 101},         {0.1, 10},
               {"12,50", 1250},      {"1234.567", 123457},
               {-2.5, -250},         {"abc", std::nullopt},
               {true, std::nullopt}, {nlohmann::json::object(), std::nullopt},
               {"", std::nullopt},   {1e20, std::nullopt}};
  for (auto& c : cases) EXPECT_EQ(parse_cents(c.in), c.cents) << c.in.dump();
  // Binary noise in the double never moves a typed half: the decimal text decides.
  struct Typed {
    double in;
    int64_t cents;
  } typed[] = {{12.345, 1235}, {12.349, 1235},  {0.285, 29},   {10.005, 1001},          {0.005, 1},
               {0.004, 0},     {0.1 + 0.2, 30}, {19.99, 1999}, {1234567.89, 123456789}, {22.25, 2225}};
  // 0.1 + 0.2 dumps as 0.30000000000000004; its third decimal is 0, so it stays at 30 cents.
  // 12.345 has 5 there and goes up to 1235.
  for (auto& t : typed) EXPECT_EQ(parse_cents(nlohmann::json(t.in)), t.cents) << t.in;
  EXPECT_FALSE(parse_cents(nlohmann::json(std::numeric_limits<double>::quiet_NaN())));
  EXPECT_EQ(reais(12345).dump(), "123.45");
}

TEST(Money, Formats) {
  struct Case {
    int64_t cents;
    const char *brl, *decimal;
  } cases[] = {{123450, "R$ 1.234,50", "1234.50"},
               {5, "R$ 0,05", "0.05"},
               {100000000, "R$ 1.000.000,00", "1000000.00"},
               {-1500, "-R$ 15,00", "-15.00"},
               {0, "R$ 0,00", "0.00"}};
  for (auto& c : cases) {
    EXPECT_EQ(format_brl(c.cents), c.brl);
    EXPECT_EQ(format_decimal(c.cents), c.decimal);
  }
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
  // The range's end is the first local midnight after the month, so December must roll over into
  // the next year; 03:00 UTC is midnight at three hours behind.
  EXPECT_EQ(to_iso(range->second), "2026-01-01T03:00:00Z");
  // One case per kind of error: a day the month lacks, a month past 12, plain words, an hour past
  // 23 and an unreadable time.
  for (auto bad : {"2025-02-30", "2025-13-01", "ontem", "2025-03-01T25:00:00Z", "2025-03-01Tx"})
    EXPECT_FALSE(parse_iso(bad)) << bad;
}
