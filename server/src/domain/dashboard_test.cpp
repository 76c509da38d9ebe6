/*
 * Pins the month window, the local day and the daily series against a fixed UTC-3 zone, plus one
 * zone whose offset changes. Most instants sit just beside a local midnight, where a UTC reading
 * would pick the wrong day or month.
 */
#include "domain/dashboard.h"

#include <gtest/gtest.h>

using namespace tw::timeline;

namespace {
// Offsets are in seconds and are added to UTC to get local time.
const OffsetFn saoPaulo = [](std::int64_t) { return -3 * 3600; };
std::int64_t iso(const char* s) { return *lerIso(s); }
}  // namespace

TEST(Dashboard, MonthWindowInTheCompanyZone) {
  auto j = tw::dashboard::janela("2025-03", saoPaulo);
  ASSERT_TRUE(j);
  EXPECT_EQ(isoUtc(j->inicioMs), "2025-03-01T03:00:00.000Z");
  EXPECT_EQ(isoUtc(j->fimMs), "2025-04-01T03:00:00.000Z");
  // December must roll into January of the following year.
  auto dez = tw::dashboard::janela("2024-12", saoPaulo);
  EXPECT_EQ(isoUtc(dez->fimMs), "2025-01-01T03:00:00.000Z");
  for (auto bad : {"2025-13", "2025-3", "25-03", "2025/03", ""})
    EXPECT_FALSE(tw::dashboard::janela(bad, saoPaulo)) << bad;
  // 1 April 01:00 UTC is still March in São Paulo.
  EXPECT_EQ(tw::dashboard::mesAtual(iso("2025-04-01T01:00:00Z"), saoPaulo), "2025-03");
}

TEST(Dashboard, MonthStartFollowsAZoneWhoseOffsetChanges) {
  // A zone at -02:00 from 2018-11-04T03:00Z (summer time), else -03:00.
  OffsetFn verao = [](std::int64_t s) { return s >= *lerIso("2018-11-04T03:00:00Z") / 1000 ? -2 * 3600 : -3 * 3600; };
  // December starts after the change, so local midnight is 02:00Z; November starts three days
  // before it, so its midnight is still 03:00Z.
  auto j = tw::dashboard::janela("2018-12", verao);
  EXPECT_EQ(isoUtc(j->inicioMs), "2018-12-01T02:00:00.000Z");
  auto n = tw::dashboard::janela("2018-11", verao);
  EXPECT_EQ(isoUtc(n->inicioMs), "2018-11-01T03:00:00.000Z");
}

TEST(Dashboard, LocalDayOfAnInstant) {
  EXPECT_EQ(tw::dashboard::diaLocal(iso("2025-03-02T02:59:59Z"), saoPaulo), "2025-03-01");
  EXPECT_EQ(tw::dashboard::diaLocal(iso("2025-03-02T03:00:00Z"), saoPaulo), "2025-03-02");
  // Half a second before the epoch: truncating towards zero would give 1970-01-01.
  EXPECT_EQ(tw::dashboard::diaLocal(iso("1969-12-31T23:59:59.500Z"), [](std::int64_t) { return 0; }), "1969-12-31");
}

TEST(Dashboard, DailySeriesCoversEveryDayInTheCompanyZone) {
  auto fev = tw::dashboard::janela("2024-02", saoPaulo);
  EXPECT_EQ(tw::dashboard::serieDiaria(*fev, {}, {}, saoPaulo).size(), 29u);

  auto mar = *tw::dashboard::janela("2025-03", saoPaulo);
  std::vector<tw::dashboard::Lancamento> receitas{
      {iso("2025-03-01T03:00:00Z"), 1000},                                        // first local instant of March
      {iso("2025-03-02T02:30:00Z"), 500},                                         // still 1 March in São Paulo
      {iso("2025-03-15T12:00:00Z"), 2000}, {iso("2025-03-15T18:00:00Z"), -2000},  // refunded the same day
      {iso("2025-03-01T02:59:59Z"), 9999},                                        // February there
      {iso("2025-04-01T03:00:00Z"), 9999},                                        // April there
  };
  // In local time these are 31 March 20:00, 31 March 23:59 and 1 April 00:00, so only the first
  // two count.
  std::vector<std::int64_t> emissoes{iso("2025-03-31T23:00:00Z"), iso("2025-04-01T02:59:00Z"),
                                     iso("2025-04-01T03:00:00Z")};
  auto s = tw::dashboard::serieDiaria(mar, receitas, emissoes, saoPaulo);
  ASSERT_EQ(s.size(), 31u);
  EXPECT_EQ(s.front().dia, "2025-03-01");
  EXPECT_EQ(s.back().dia, "2025-03-31");
  EXPECT_EQ(s[0].faturamentoCents, 1500);
  // Index 14 is 15 March, where 2000 and its refund of -2000 cancel out.
  EXPECT_EQ(s[14].faturamentoCents, 0);
  EXPECT_EQ(s[30].pedidos, 2);
  // The totals show that entries outside the window were dropped, not moved to another day.
  std::int64_t total = 0, pedidos = 0;
  for (auto& d : s) total += d.faturamentoCents, pedidos += d.pedidos;
  EXPECT_EQ(total, 1500);
  EXPECT_EQ(pedidos, 2);
}
