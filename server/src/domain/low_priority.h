// CPU-heavy work that must not take the cores from answers and writes (password hashing: argon2id
// spends tens of milliseconds of a core by design). Jobs run on a few threads of their own at a low
// CPU priority; the caller waits for the result, and an exception thrown by the job reaches
// the caller.
#pragma once

#include <functional>

namespace tw::domain {

void run_at_low_priority(const std::function<void()>& job);

}  // namespace tw::domain
