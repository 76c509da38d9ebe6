#include "domain/low_priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <thread>

namespace tw::domain {
namespace {

// Low enough that busy request threads (nice 0) get about nine tenths of a contended core; not 19,
// which would let a steady load keep a clerk's login waiting for seconds.
constexpr int kNice = 10;

class Workers {
 public:
  Workers() {
    const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    for (unsigned i = 0; i < n; ++i) std::thread([this] { loop(); }).detach();
  }

  void run(const std::function<void()>& job) {
    std::packaged_task<void()> task(job);
    auto done = task.get_future();
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(task));
    }
    ready_.notify_one();
    done.get();
  }

 private:
  void loop() {
    // Linux keeps a nice value per thread. Lowering it needs no privilege; it is never raised again.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), kNice);
    for (;;) {
      std::packaged_task<void()> task;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return !queue_.empty(); });
        task = std::move(queue_.front());
        queue_.pop_front();
      }
      task();
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::packaged_task<void()>> queue_;
};

}  // namespace

void run_at_low_priority(const std::function<void()>& job) {
  // Never destroyed: its threads live as long as the process.
  static Workers* workers = new Workers();
  workers->run(job);
}

}  // namespace tw::domain
