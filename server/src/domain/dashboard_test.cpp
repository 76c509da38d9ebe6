#include "domain/dashboard.h"

#include <gtest/gtest.h>

using namespace tw::timeline;

namespace {
const OffsetFn saoPaulo = [](std::int64_t) { return -3 * 3600; };
std::int64_t iso(const char* s) { return *lerIso(s); }
}  // namespace

TEST(Dashboard, MonthWindowInTheCompanyZone) {
    auto j = tw::dashboard::janela("2025-03", saoPaulo);
    ASSERT_TRUE(j);
    EXPECT_EQ(isoUtc(j->inicioMs), "2025-03-01T03:00:00.000Z");
    EXPECT_EQ(isoUtc(j->fimMs), "2025-04-01T03:00:00.000Z");
    auto dez = tw::dashboard::janela("2024-12", saoPaulo);
    EXPECT_EQ(isoUtc(dez->fimMs), "2025-01-01T03:00:00.000Z");
    for (auto bad : {"2025-13", "2025-3", "25-03", "2025/03", ""}) EXPECT_FALSE(tw::dashboard::janela(bad, saoPaulo)) << bad;
    // 1 April 01:00 UTC is still March in São Paulo.
    EXPECT_EQ(tw::dashboard::mesAtual(iso("2025-04-01T01:00:00Z"), saoPaulo), "2025-03");
}

TEST(Dashboard, MonthStartFollowsAZoneWhoseOffsetChanges) {
    // A zone at -02:00 from 2018-11-04T03:00Z (summer time), else -03:00.
    OffsetFn verao = [](std::int64_t s) { return s >= *lerIso("2018-11-04T03:00:00Z") / 1000 ? -2 * 3600 : -3 * 3600; };
    auto j = tw::dashboard::janela("2018-12", verao);
    EXPECT_EQ(isoUtc(j->inicioMs), "2018-12-01T02:00:00.000Z");
    auto n = tw::dashboard::janela("2018-11", verao);
    EXPECT_EQ(isoUtc(n->inicioMs), "2018-11-01T03:00:00.000Z");
}
