/*
 * Creates a company in two linked rows, `empresas` and then its `empresa_config`, and answers how
 * many companies exist and whether a code is in use.
 */
#include "store/empresas_repo.h"

namespace tw::store::empresas {

int64_t count(Db& db) { return db.scalar_i64("SELECT COUNT(*) FROM empresas"); }

// Exact match on the stored code. The UNIQUE on codigo still decides if another insert takes the
// code between this check and `insert`.
bool code_taken(Db& db, const std::string& code) {
  return db.one("SELECT id FROM empresas WHERE codigo = ?", {code}).has_value();
}

int64_t insert(Db& db, const std::string& code, const std::string& nome, const std::string& quando) {
  // An INSERT that succeeds returns its one row, so the result is dereferenced unchecked.
  int64_t id =
      db.one("INSERT INTO empresas (codigo, nome, created_at) VALUES (?, ?, ?) RETURNING id", {code, nome, quando})
          ->i64("id");
  // Must come second: empresa_id references the row just inserted. The address and contact columns
  // take their '' defaults.
  db.exec("INSERT INTO empresa_config (empresa_id, nome, updated_at) VALUES (?, ?, ?)", {id, nome, quando});
  return id;
}

}  // namespace tw::store::empresas
