// An answer computed once for the requests that ask for it together. A request for an answer that
// another request is already computing from the same data (the same generation of what it is
// built from, store::Dependency) waits for that answer instead of computing it again: after a
// write drops a busy list page, the requests arriving while it is read again would otherwise each
// read it. A request that finds the data changed since the computing one began computes its own.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tw::http {

class Flights {
public:
  class Flight {
    friend class Flights;
    uint64_t generation = 0;
    std::mutex mu;
    std::condition_variable cv;
    bool landed = false;
    std::shared_ptr<const std::string> body;  // null: the leader had no answer to share
  };

  // The flight of `key` begun at `generation` joined, or a new one the caller leads (`leads`).
  std::shared_ptr<Flight> join(const std::string& key, uint64_t generation, bool& leads) {
    std::lock_guard lock(mu_);
    auto& slot = flights_[key];
    if (slot && slot->generation == generation) {
      leads = false;
      return slot;
    }
    // None, or one begun on older data: its waiters keep it, the map now holds this one.
    slot = std::make_shared<Flight>();
    slot->generation = generation;
    leads = true;
    return slot;
  }

  // The leader's answer (null: none to share, as after an error) ends the flight.
  void land(const std::string& key, const std::shared_ptr<Flight>& f, std::shared_ptr<const std::string> body) {
    {
      std::lock_guard lock(mu_);
      auto it = flights_.find(key);
      if (it != flights_.end() && it->second == f) flights_.erase(it);
    }
    {
      std::lock_guard lock(f->mu);
      f->landed = true;
      f->body = std::move(body);
    }
    f->cv.notify_all();
  }

  // A waiter's answer; none when the leader had none or took longer than `limit`. A flight that
  // took too long is given up: later requests for `key` begin their own instead of waiting too.
  std::shared_ptr<const std::string> wait(const std::string& key, const std::shared_ptr<Flight>& f,
                                          std::chrono::milliseconds limit) {
    {
      std::unique_lock lock(f->mu);
      if (f->cv.wait_for(lock, limit, [&] { return f->landed; })) return f->body;
    }
    std::lock_guard lock(mu_);
    auto it = flights_.find(key);
    if (it != flights_.end() && it->second == f) flights_.erase(it);
    return nullptr;
  }

  size_t size() const {
    std::lock_guard lock(mu_);
    return flights_.size();
  }

private:
  mutable std::mutex mu_;
  std::unordered_map<std::string, std::shared_ptr<Flight>> flights_;
};

}  // namespace tw::http
