// Per-company helpers every module may use: settings (key/value) and counters.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "store/db.h"

namespace tw::store {

// Free-form per-company settings, e.g. "pix.chave", "pix.nome", "pix.cidade".
std::optional<std::string> get_setting(Db& db, int64_t empresa_id, std::string_view key);
void set_setting(Db& db, int64_t empresa_id, std::string_view key, std::string_view value);

// Next value of a per-company counter ("rol"), starting at 1. Must run inside db.transaction():
// SQLite holds the write lock from BEGIN IMMEDIATE; PostgreSQL serialises on the counter row lock
// taken by UPDATE ... RETURNING, so two concurrent orders never get the same number.
int64_t next_counter(Db& db, int64_t empresa_id, std::string_view name);
// The value next_counter would return now (for display only; never reserve with it).
int64_t peek_counter(Db& db, int64_t empresa_id, std::string_view name);

// Company id for a code (case-insensitive), nullopt when unknown.
std::optional<int64_t> find_company(Db& db, std::string_view codigo);

}  // namespace tw::store
