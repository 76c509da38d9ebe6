#include "domain/login_guard.h"

#include <atomic>
#include <thread>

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

TEST(LoginGuard, ANewKeyPushesOutTheLeastRecentlySeenNeverTheWholeTable) {
  LoginPolicy p;
  p.max_keys = 4;
  LoginGuard g(p);
  auto t = LoginGuard::Clock::now();
  // Ana's five failures make her wait; a flood of new names and addresses then passes the bound.
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(g.begin("demo\nana", "10.0.0.1", t), 0);
    g.failed("demo\nana", "10.0.0.1", t);
  }
  EXPECT_FALSE(g.clean("10.0.0.1", t));
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(g.begin("demo\nx" + std::to_string(i), "10.9.0." + std::to_string(i), t), 0);
    g.failed("demo\nx" + std::to_string(i), "10.9.0." + std::to_string(i), t);
    EXPECT_GT(g.begin("demo\nana", "10.0.0.2", t), 0) << i;  // still remembered (and seen again)
  }
  EXPECT_LE(g.remembered_addresses(), 4u);
  // Past the bound, the key seen least recently goes: one of the flood, not Ana.
  for (int i = 3; i < 10; ++i) ASSERT_EQ(g.begin("demo\nx" + std::to_string(i), "10.9.0." + std::to_string(i), t), 0);
  EXPECT_LE(g.remembered_addresses(), 4u);
  EXPECT_TRUE(g.clean("10.0.0.1", t));    // the oldest address went
  EXPECT_TRUE(g.clean("10.0.0.200", t));  // never seen
  EXPECT_FALSE(g.clean("10.9.0.9", t));   // an attempt under way counts
}

TEST(HashGate, BoundsRunningAndWaiting) {
  HashGate gate(1, 1);
  auto a = gate.enter(10ms);
  ASSERT_TRUE(a);
  EXPECT_FALSE(gate.enter(10ms));  // waited its moment, no turn
  { auto moved = std::move(a); }
  EXPECT_TRUE(gate.enter(10ms));
}

TEST(HashGate, ACallerServedFirstTakesTheNextTurnAndHasItsOwnLine) {
  HashGate gate(1, 1);
  auto running = gate.enter(10ms);
  ASSERT_TRUE(running);
  std::atomic<int> order{0}, normal_at{0}, first_at{0};
  std::thread normal([&] {
    auto s = gate.enter(5s);
    normal_at = ++order;
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(gate.enter(10ms));  // the others' line is full
  std::thread first([&] {
    auto s = gate.enter(5s, true);  // comes later, goes first
    first_at = ++order;
    std::this_thread::sleep_for(20ms);
  });
  std::this_thread::sleep_for(50ms);
  { auto done = std::move(running); }
  normal.join();
  first.join();
  EXPECT_EQ(first_at.load(), 1);
  EXPECT_EQ(normal_at.load(), 2);
}

}  // namespace
}  // namespace tw::domain
