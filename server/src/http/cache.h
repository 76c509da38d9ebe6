// Values kept in memory between requests (validated sessions, answers of the busiest lists).
// An entry is trusted only while the data it was built from (its company and data domains,
// store::data_generation) did not change in this process since it was computed, and for a few
// seconds at most, which bounds what another server process on the same database could leave
// stale.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "store/db.h"

namespace tw::http {

template <class V>
class GenerationCache {
public:
  GenerationCache(size_t max_entries, std::chrono::milliseconds ttl) : max_(max_entries), ttl_(ttl) {}

  std::shared_ptr<const V> get(const std::string& key) const {
    if (ttl_.count() <= 0) return nullptr;
    std::shared_lock lock(mu_);
    auto it = map_.find(key);
    if (it == map_.end()) return nullptr;
    const Entry& e = it->second;
    if (e.generation != store::data_generation(e.empresa_id, e.domains) ||
        std::chrono::steady_clock::now() - e.at > ttl_)
      return nullptr;
    return e.value;
  }

  // `generation` is store::data_generation(empresa_id, domains) read before the value was
  // computed from that company's data of those domains; a value that raced with a change is not
  // kept.
  void put(const std::string& key, V value, int64_t empresa_id, unsigned domains, uint64_t generation) {
    if (ttl_.count() <= 0 || generation != store::data_generation(empresa_id, domains)) return;
    auto v = std::make_shared<const V>(std::move(value));
    std::unique_lock lock(mu_);
    if (map_.size() >= max_ && !map_.count(key)) map_.clear();
    map_.insert_or_assign(key, Entry{std::move(v), empresa_id, domains, generation, std::chrono::steady_clock::now()});
  }

  void clear() {
    std::unique_lock lock(mu_);
    map_.clear();
  }

private:
  struct Entry {
    std::shared_ptr<const V> value;
    int64_t empresa_id;
    unsigned domains;
    uint64_t generation;
    std::chrono::steady_clock::time_point at;
  };
  mutable std::shared_mutex mu_;
  std::unordered_map<std::string, Entry> map_;
  size_t max_;
  std::chrono::milliseconds ttl_;
};

}  // namespace tw::http
