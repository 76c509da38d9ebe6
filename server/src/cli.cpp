#include "cli.h"

#include "store/company_data.h"
#include "store/migrations.h"

namespace tw::cli {

std::vector<std::function<void(CLI::App&)>>& company_command_registry() {
  static std::vector<std::function<void(CLI::App&)>> all;
  return all;
}

std::unique_ptr<store::Pool> open_migrated(const std::string& db_url) {
  auto pool = store::open_pool(db_url, 1);
  auto db = pool->lease();
  store::migrate(*db);
  return pool;
}

int64_t require_company(store::Db& db, const std::string& code) {
  auto id = store::find_company(db, code);
  if (!id) throw CLI::ValidationError("--code", "empresa não encontrada: " + code);
  return *id;
}

}  // namespace tw::cli
