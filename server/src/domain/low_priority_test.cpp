/*
 * Checks that a job runs on a thread with a higher nice value, leaves the caller's own priority
 * alone and hands its exception back, then hashes passwords from several threads together.
 */
#include "domain/low_priority.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "domain/auth.h"

namespace tw::domain {
namespace {

int thread_nice() { return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))); }

TEST(LowPriority, RunsOffTheCallersThreadAtALowerPriorityAndPassesErrorsBack) {
  const int caller = thread_nice();
  int seen = -100;
  // Capturing by reference works because the call returns only after the job has finished.
  run_at_low_priority([&] { seen = thread_nice(); });
  EXPECT_GT(seen, caller);
  EXPECT_EQ(thread_nice(), caller);
  EXPECT_THROW(run_at_low_priority([] { throw std::runtime_error("falhou"); }), std::runtime_error);
}

TEST(LowPriority, PasswordsFromManyThreadsAtOnceAllVerify) {
  std::vector<std::thread> threads;
  // Ints rather than bools: vector<bool> packs elements into shared bits, so threads writing
  // different indexes would race.
  std::vector<int> ok(6, 0);
  for (int i = 0; i < 6; ++i)
    threads.emplace_back([&, i] {
      const std::string pw = "senha-" + std::to_string(i);
      const std::string h = hash_password(pw);
      ok[i] = verify_password(h, pw) && !verify_password(h, pw + "x");
    });
  for (auto& t : threads) t.join();
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(ok[i]) << i;
}

}  // namespace
}  // namespace tw::domain
