/*
 * Keeps one process-wide list of seed callbacks, appended to by constructing DemoSeed objects.
 */
#include "store/demo_seed.h"

namespace tw::store {

std::vector<DemoSeedEntry>& demo_seed_registry() {
  // Built on first call, so static initialisers in other files can register in any order.
  static std::vector<DemoSeedEntry> all;
  return all;
}

DemoSeed::DemoSeed(std::string name, std::function<void(Db&, int64_t)> fn) {
  demo_seed_registry().push_back({std::move(name), std::move(fn)});
}

}  // namespace tw::store
