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
    waiters.emplace_back([&got, i, f] { got[i] = Flights::wait(f, 10s); });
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
  EXPECT_EQ(Flights::wait(w, 20ms), nullptr);  // still computing
  std::thread t([&] { flights.land("k", f, nullptr); });
  EXPECT_EQ(Flights::wait(w, 10s), nullptr);  // an error: each computes its own
  t.join();
  l = false;
  flights.join("k", 1, l);
  EXPECT_TRUE(l) << "a landed flight was joined";
}
