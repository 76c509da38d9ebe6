// Demo data hooks: each module adds sample records for a new demo company from its own file in
// store/ with
//   const tw::store::DemoSeed seed_catalogo{"catalogo", [](tw::store::Db& db, int64_t empresa) {...}};
// They run in registration order inside the transaction that creates the company.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "store/db.h"

namespace tw::store {

struct DemoSeed {
  DemoSeed(std::string name, std::function<void(Db&, int64_t)> fn);
};
struct DemoSeedEntry {
  std::string name;
  std::function<void(Db&, int64_t)> fn;
};
std::vector<DemoSeedEntry>& demo_seed_registry();

}  // namespace tw::store
