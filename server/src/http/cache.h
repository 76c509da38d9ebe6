// Values kept in memory between requests (validated sessions, answers of the busiest GETs).
// An entry is trusted only while the data it was built from (its store::Dependency: company, data
// domains and, for an order's answer, that order) did not change in this process since it was
// computed, and for a few seconds at most, which bounds what another server process on the same
// database could leave stale.
//
// The store is bounded by entries and by bytes kept. When full, a new entry takes the place of one
// asked for least since the clock hand last passed it (CLOCK with a small count of uses, an
// approximation of least recently used that also spares what is asked for often over what was
// asked for once): entries already invalid go first, and a hit only bumps a relaxed counter under
// the shared lock, so reads never wait for each other.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "store/db.h"

namespace tw::http {

template <class V>
class GenerationCache {
public:
  // What a kept entry costs beside its key and value (map node, slot, shared block), roughly.
  static constexpr size_t kOverheadBytes = 160;
  // Turns of the clock hand an entry asked for often survives without being asked again.
  static constexpr uint8_t kMaxUses = 3;

  // `max_bytes` 0: bounded by entries only.
  GenerationCache(size_t max_entries, size_t max_bytes, std::chrono::milliseconds ttl)
      : max_entries_(max_entries < 1 ? 1 : max_entries), max_bytes_(max_bytes), ttl_(ttl) {}
  GenerationCache(size_t max_entries, std::chrono::milliseconds ttl) : GenerationCache(max_entries, 0, ttl) {}

  std::shared_ptr<const V> get(const std::string& key) const {
    if (ttl_.count() <= 0) return nullptr;
    std::shared_lock lock(mu_);
    auto it = index_.find(std::string_view(key));
    if (it == index_.end()) return nullptr;
    const Slot& s = slots_[it->second];
    if (!trusted(s, std::chrono::steady_clock::now())) return nullptr;
    // Read first: a full count is not written again, so a hot entry's line stays shared. Two hits
    // at once may count as one; it is only a hint.
    const uint8_t uses = s.uses.load(std::memory_order_relaxed);
    if (uses < kMaxUses) s.uses.store(uses + 1, std::memory_order_relaxed);
    return s.value;
  }

  // `generation` is store::data_generation(dep) read before the value was computed from that
  // data; a value that raced with a change is not kept.
  void put(const std::string& key, V value, const store::Dependency& dep, uint64_t generation) {
    if (ttl_.count() <= 0 || generation != store::data_generation(dep)) return;
    const size_t cost = kOverheadBytes + key.size() + value_bytes(value);
    if (max_bytes_ && cost > max_bytes_) return;
    auto v = std::make_shared<const V>(std::move(value));
    const auto now = std::chrono::steady_clock::now();
    std::unique_lock lock(mu_);
    auto it = index_.find(std::string_view(key));
    if (it != index_.end()) {
      Slot& s = slots_[it->second];
      bytes_ = bytes_ - s.bytes + cost;
      fill(s, std::move(v), dep, generation, now, cost);
      make_room(now, it->second);
      return;
    }
    size_t i = 0;
    if (!free_.empty()) {
      i = free_.back();
      free_.pop_back();
    } else if (slots_.size() < max_entries_) {
      i = slots_.size();
      slots_.emplace_back();
    } else {
      i = evict_one(now, slots_.size());
      if (i >= slots_.size()) return;
    }
    bytes_ += cost;
    Slot& s = slots_[i];
    s.key = key;
    s.live = true;
    index_.emplace(std::string_view(s.key), i);
    fill(s, std::move(v), dep, generation, now, cost);
    // A new entry counts no use: it has to be asked for again to outlive the next pass.
    s.uses.store(0, std::memory_order_relaxed);
    make_room(now, i);
  }

  void clear() {
    std::unique_lock lock(mu_);
    index_.clear();
    slots_.clear();
    free_.clear();
    bytes_ = 0;
    hand_ = 0;
  }

  size_t size() const {
    std::shared_lock lock(mu_);
    return index_.size();
  }
  size_t bytes() const {
    std::shared_lock lock(mu_);
    return bytes_;
  }

private:
  struct Slot {
    std::string key;  // the index keys are views of it
    bool live = false;
    std::shared_ptr<const V> value;
    store::Dependency dep;
    uint64_t generation = 0;
    std::chrono::steady_clock::time_point at;
    size_t bytes = 0;
    mutable std::atomic<uint8_t> uses{0};
  };

  static size_t value_bytes(const V& v) {
    if constexpr (std::is_same_v<V, std::string>)
      return v.size();
    else
      return sizeof(V);
  }

  bool trusted(const Slot& s, std::chrono::steady_clock::time_point now) const {
    return s.generation == store::data_generation(s.dep) && now - s.at <= ttl_;
  }

  static void fill(Slot& s, std::shared_ptr<const V> v, const store::Dependency& dep, uint64_t generation,
                   std::chrono::steady_clock::time_point now, size_t cost) {
    s.value = std::move(v);
    s.dep = dep;
    s.generation = generation;
    s.at = now;
    s.bytes = cost;
  }

  void release(size_t i) {
    Slot& s = slots_[i];
    index_.erase(std::string_view(s.key));
    bytes_ -= s.bytes;
    s.live = false;
    s.key = std::string();
    s.value.reset();
    s.bytes = 0;
  }

  // Moves the hand to the next entry to give up (never `keep`), empties its slot and answers it.
  // An entry asked for since the hand last passed gets another chance, one for each use counted;
  // kMaxUses + 1 turns find one, as each takes a use from every entry it passes.
  size_t evict_one(std::chrono::steady_clock::time_point now, size_t keep) {
    const size_t n = slots_.size();
    for (size_t step = 0; step < (kMaxUses + 1u) * n + 1; ++step) {
      const size_t i = hand_;
      hand_ = (hand_ + 1) % n;
      Slot& s = slots_[i];
      if (i == keep || !s.live) continue;
      const uint8_t uses = s.uses.load(std::memory_order_relaxed);
      if (uses > 0 && trusted(s, now)) {
        s.uses.store(uses - 1, std::memory_order_relaxed);
        continue;
      }
      release(i);
      return i;
    }
    return keep;  // none but `keep`
  }

  // Gives up entries until the bytes kept fit the budget again (the new entry `keep` stays).
  void make_room(std::chrono::steady_clock::time_point now, size_t keep) {
    while (max_bytes_ && bytes_ > max_bytes_ && index_.size() > 1) {
      size_t i = evict_one(now, keep);
      if (i == keep) break;
      free_.push_back(i);
    }
  }

  mutable std::shared_mutex mu_;
  std::deque<Slot> slots_;  // never moved: the index keys are views of their keys
  std::unordered_map<std::string_view, size_t> index_;
  std::vector<size_t> free_;
  size_t hand_ = 0;
  size_t bytes_ = 0;
  size_t max_entries_;
  size_t max_bytes_;
  std::chrono::milliseconds ttl_;
};

}  // namespace tw::http
