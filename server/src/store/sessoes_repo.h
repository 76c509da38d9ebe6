// Sessions (`sessoes`): rows keyed by the hashes of their secrets, never the secrets themselves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "domain/auth.h"
#include "store/db.h"

namespace tw::store::sessoes {

struct Nova {
  int64_t empresa_id = 0, usuario_id = 0;
  std::string token_hash, refresh_hash;
  int64_t expires_at = 0, refresh_expires_at = 0;  // epoch seconds
  std::string created_at;
  std::string cadeia;  // the rotation chain it belongs to
};
void insert(Db& db, const Nova& s);

// The active user of a live, not rotated session (expires_at after `agora`, epoch seconds).
std::optional<domain::SessionUser> find(Db& db, const std::string& token_hash, int64_t agora);
bool exists(Db& db, const std::string& token_hash);

// The session of a refresh secret, read with its row lock (PostgreSQL; SQLite holds the writer),
// so two refreshes with one secret are decided in turn and the second sees what the first did.
struct Renovavel {
  int64_t id = 0, usuario_id = 0;
  std::string cadeia;
  int64_t refresh_expires_at = 0;
  std::optional<int64_t> substituida_ms;
  std::optional<std::string> sucessor;  // sealed (domain::seal_successor)
};
std::optional<Renovavel> lock_by_refresh(Db& db, const std::string& refresh_hash);
// The user, when active (expires_at left 0).
std::optional<domain::SessionUser> active_user(Db& db, int64_t usuario_id);
void mark_replaced(Db& db, int64_t id, int64_t quando_ms, const std::string& sucessor);
void delete_chain(Db& db, const std::string& cadeia);

// Deletes sessions whose refresh secret expired by `agora` (epoch seconds), and forgets the sealed
// successors of sessions rotated before `selados_antes_ms`.
void purge(Db& db, int64_t agora, int64_t selados_antes_ms);
void delete_by_token(Db& db, const std::string& token_hash);
void delete_by_refresh(Db& db, const std::string& refresh_hash);
// Every session of the user, except the one of `keep_token_hash` when given.
void delete_of_user(Db& db, int64_t usuario_id, const std::optional<std::string>& keep_token_hash = std::nullopt);

}  // namespace tw::store::sessoes
