// Intake drafts (`pedido_drafts`): one user's unfinished order, kept as the text the screen sent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "store/db.h"

namespace tw::store::pedido_drafts {

struct Draft {
  int64_t id = 0;
  std::string payload, created_at, updated_at;
};

// A draft is found only for the user who made it, in the company where it was made.
std::optional<Draft> find(Db& db, int64_t empresa, int64_t user_id, int64_t id);
int64_t insert(Db& db, int64_t empresa, int64_t user_id, const std::string& payload, const std::string& quando);
// Rows changed (0: not a draft of this user).
int64_t update(Db& db, int64_t empresa, int64_t user_id, int64_t id, const std::string& payload,
               const std::string& quando);
int64_t remove(Db& db, int64_t empresa, int64_t user_id, int64_t id);

}  // namespace tw::store::pedido_drafts
