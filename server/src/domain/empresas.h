// Companies (tenants): creation with a first administrator, and the demo seed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "store/db.h"

namespace tw::domain {

struct NewCompany {
  std::string codigo;          // stored upper-case
  std::string nome;
  std::string admin_user;
  std::string admin_password;
};

// Creates the company, its record (named after it) and an administrator with every page at "E".
// Throws std::invalid_argument with a Portuguese message for bad input or a code in use.
int64_t create_company(store::Db& db, const NewCompany& c);

// Creates an active user with the given page flags (codPagina -> flag); returns its id. Takes the
// password already hashed (hash_password), so no write transaction waits on argon2id.
int64_t insert_user(store::Db& db, int64_t empresa_id, const std::string& nome, const std::string& email,
                    const std::string& username, const std::string& senha_hash, char all_pages_flag,
                    const std::string& updated_by);

// Demo data hooks: each module adds sample records for a new demo company from its own file with
//   static tw::domain::DemoSeed seed_catalogo{"catalogo", [](tw::store::Db& db, int64_t empresa) {...}};
// They run in registration order inside the transaction that creates the company.
struct DemoSeed {
  DemoSeed(std::string name, std::function<void(store::Db&, int64_t)> fn);
};
struct DemoSeedEntry {
  std::string name;
  std::function<void(store::Db&, int64_t)> fn;
};
std::vector<DemoSeedEntry>& demo_seed_registry();

// On an empty database: creates company "DEMO" and runs the demo hooks. Returns true when it did.
bool seed_demo_if_empty(store::Db& db, const std::string& admin_user, const std::string& admin_password);

}  // namespace tw::domain
