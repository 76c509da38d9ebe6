// User records as the client sees them: never a password, hash or token.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "store/db.h"

namespace tw::domain {

inline constexpr const char* kUserColumns =
    "id, empresa_id, nome, email, username, is_active, created_at, updated_at, updated_by";

nlohmann::json user_json(const store::Row& row);   // Usuario
std::optional<store::Row> load_user(store::Db& db, int64_t empresa_id, int64_t user_id);

// ModuloAcesso list for the login answer: every page of the catalogue with the user's flag.
nlohmann::json modules_json(store::Db& db, int64_t user_id);

// PermissaoPagina rows (one per page, N when unset).
nlohmann::json permission_rows(store::Db& db, int64_t user_id);

std::string username_key(const std::string& username);

}  // namespace tw::domain
