#include "domain/login_guard.h"

#include <gtest/gtest.h>

namespace tw::domain {
namespace {

using namespace std::chrono_literals;

TEST(LoginGuard, CountsBeforeTheCheckAndDelaysGrowToACap) {
  LoginGuard g;
  auto t = LoginGuard::Clock::now();
  // Five attempts in flight at once use the user's free failures; the sixth waits.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(g.begin("demo\nana", "10.0.0.1", t), 0) << i;
  EXPECT_EQ(g.begin("demo\nana", "10.0.0.2", t), 2);
  for (int i = 0; i < 5; ++i) g.failed("demo\nana", "10.0.0.1", t);
  // 2 s after the fifth failure, then 4, 8, 16, then never more than 30.
  int expected[] = {2, 4, 8, 16, 30, 30};
  for (int want : expected) {
    EXPECT_EQ(g.begin("demo\nana", "10.0.0.3", t + 1s), want - 1);
    t += std::chrono::seconds(want);
    ASSERT_EQ(g.begin("demo\nana", "10.0.0.3", t), 0);
    g.failed("demo\nana", "10.0.0.3", t);
  }
  // A success forgets the user's failures; an unchecked attempt is taken back.
  t += 30s;
  ASSERT_EQ(g.begin("demo\nana", "10.0.0.3", t), 0);
  g.succeeded("demo\nana", "10.0.0.3");
  for (int i = 0; i < 4; ++i) ASSERT_EQ(g.begin("demo\nana", "10.0.0.4", t), 0);
  g.abandoned("demo\nana", "10.0.0.4");
  EXPECT_EQ(g.begin("demo\nana", "10.0.0.4", t), 0);
  EXPECT_EQ(g.begin("demo\nana", "10.0.0.4", t), 0);
  EXPECT_GT(g.begin("demo\nana", "10.0.0.4", t), 0);
  // Failures older than the window are forgotten.
  EXPECT_EQ(g.begin("demo\nana", "10.0.0.4", t + 16min), 0);
}

TEST(LoginGuard, AnAddressTryingManyNamesIsDelayedOthersAreNot) {
  LoginGuard g;
  auto t = LoginGuard::Clock::now();
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(g.begin("demo\nu" + std::to_string(i), "10.0.0.9", t), 0) << i;
    g.failed("demo\nu" + std::to_string(i), "10.0.0.9", t);
  }
  EXPECT_EQ(g.begin("demo\nnovo", "10.0.0.9", t), 2);
  EXPECT_EQ(g.begin("demo\nnovo", "10.0.0.8", t), 0);
}

TEST(HashGate, BoundsRunningAndWaiting) {
  HashGate gate(1, 1);
  auto a = gate.enter(10ms);
  ASSERT_TRUE(a);
  EXPECT_FALSE(gate.enter(10ms));  // waited its moment, no turn
  { auto moved = std::move(a); }
  EXPECT_TRUE(gate.enter(10ms));
}

}  // namespace
}  // namespace tw::domain
