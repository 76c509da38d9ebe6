#pragma once
// Hash shared by the build-time packer and the runtime lookup: both sides must agree bit for bit.
#include <algorithm>
#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace tw::assets {

constexpr std::uint64_t hash_path(std::string_view key, std::uint32_t seed) noexcept {
  std::uint64_t h = 0xcbf29ce484222325ULL ^ (static_cast<std::uint64_t>(seed) * 0x9e3779b97f4a7c15ULL);
  for (unsigned char c : key) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  // final avalanche so that nearby seeds give unrelated slots
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

struct PerfectHash {
  std::vector<std::uint32_t> displacement;  // one seed per bucket
  std::vector<std::size_t> slot_of;         // key index -> slot
};

// Hash and displace: keys fall into buckets by hash(key, 0); each bucket, largest first, gets the
// smallest seed that sends all its keys to free slots. Slots == keys, so the table is minimal.
// Used at build time (and by tests to build fixtures); keys must be distinct.
inline PerfectHash build_perfect_hash(const std::vector<std::string_view>& keys) {
  const std::size_t n = keys.size();
  PerfectHash ph;
  if (n == 0) return ph;
  const std::size_t buckets = std::max<std::size_t>(1, (n + 1) / 2);
  std::vector<std::vector<std::size_t>> members(buckets);
  for (std::size_t i = 0; i < n; ++i) members[hash_path(keys[i], 0) % buckets].push_back(i);
  std::vector<std::size_t> order(buckets);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return members[a].size() > members[b].size(); });

  ph.displacement.assign(buckets, 1);
  ph.slot_of.assign(n, 0);
  std::vector<bool> taken(n, false);
  std::vector<std::size_t> slots;
  for (std::size_t b : order) {
    if (members[b].empty()) continue;
    for (std::uint32_t seed = 1;; ++seed) {
      if (seed > 50'000'000) throw std::runtime_error("no perfect hash found (duplicate keys?)");
      slots.clear();
      bool ok = true;
      for (std::size_t k : members[b]) {
        const std::size_t s = hash_path(keys[k], seed) % n;
        if (taken[s] || std::find(slots.begin(), slots.end(), s) != slots.end()) {
          ok = false;
          break;
        }
        slots.push_back(s);
      }
      if (!ok) continue;
      for (std::size_t j = 0; j < slots.size(); ++j) {
        taken[slots[j]] = true;
        ph.slot_of[members[b][j]] = slots[j];
      }
      ph.displacement[b] = seed;
      break;
    }
  }
  return ph;
}

}  // namespace tw::assets
