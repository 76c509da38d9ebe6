#include "http/flights.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using tw::http::Flights;
using namespace std::chrono_literals;

// Requests for one answer together: the first computes it, those arriving on the same data wait
// for it; one arriving on newer data computes its own, which the first's landing leaves in place.
TEST(Flights, WaitersOnTheSameDataShareTheFirstAnswer) {
  Flights flights;
  bool leads = false;
  auto first = flights.join("k", 5, leads);
  ASSERT_TRUE(leads);
  std::vector<std::shared_ptr<const std::string>> got(4);
  std::vector<std::thread> waiters;
  for (size_t i = 0; i < got.size(); ++i) {
    bool l = true;
    auto f = flights.join("k", 5, l);
    ASSERT_FALSE(l);
    waiters.emplace_back([&flights, &got, i, f] { got[i] = flights.wait("k", f, 10s); });
  }
  bool newer_leads = false;
  auto newer = flights.join("k", 6, newer_leads);
  EXPECT_TRUE(newer_leads) << "a request on newer data waited for an answer read before it";
  flights.land("k", first, std::make_shared<const std::string>("v5"));
  for (auto& t : waiters) t.join();
  for (auto& b : got) {
    ASSERT_TRUE(b);
    EXPECT_EQ(*b, "v5");
  }
  bool l = true;
  auto again = flights.join("k", 6, l);
  EXPECT_FALSE(l) << "the older flight's landing removed the newer one";
  EXPECT_EQ(again, newer);
  flights.land("k", newer, nullptr);
  EXPECT_EQ(flights.size(), 0u);
}

TEST(Flights, WaitersGetNothingWhenTheLeaderHadNothingOrTookTooLong) {
  Flights flights;
  bool leads = false;
  auto f = flights.join("k", 1, leads);
  bool l = true;
  auto w = flights.join("k", 1, l);
  EXPECT_EQ(flights.wait("k", w, 20ms), nullptr);  // still computing: given up
  l = false;
  auto next = flights.join("k", 1, l);
  EXPECT_TRUE(l) << "a request joined a flight already given up";
  bool l2 = true;
  auto w2 = flights.join("k", 1, l2);
  ASSERT_FALSE(l2);
  std::thread t([&] { flights.land("k", next, nullptr); });
  EXPECT_EQ(flights.wait("k", w2, 10s), nullptr);  // an error: each computes its own
  t.join();
  flights.land("k", f, std::make_shared<const std::string>("late"));  // the slow one, at last
  l = false;
  flights.join("k", 1, l);
  EXPECT_TRUE(l) << "a landed flight was joined";
}
