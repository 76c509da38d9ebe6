/*
 * Stores login sessions and looks them up by the hash of the access or refresh secret. A refresh
 * reads its row under a lock, and a rotated row is marked rather than deleted, so a later use of
 * the same refresh secret still finds the row and its successor. Rows leave by chain, secret, user
 * or expiry.
 */
#include "store/sessoes_repo.h"

namespace tw::store::sessoes {

void insert(Db& db, const Nova& s) {
  db.exec(
      "INSERT INTO sessoes (empresa_id, usuario_id, token_hash, refresh_hash, expires_at, refresh_expires_at, "
      "created_at, cadeia) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      {s.empresa_id, s.usuario_id, s.token_hash, s.refresh_hash, s.expires_at, s.refresh_expires_at, s.created_at,
       s.cadeia});
}

// The comparison is strict: a session with expires_at 1000 is found at 999 but no longer at 1000.
// Deactivating a user hides the sessions at once, without deleting them.
std::optional<domain::SessionUser> find(Db& db, const std::string& token_hash, int64_t agora) {
  auto row = db.one(
      "SELECT u.empresa_id, u.id, u.nome, u.username, s.expires_at FROM sessoes s JOIN usuarios u "
      "ON u.id = s.usuario_id WHERE s.token_hash = ? AND s.expires_at > ? AND s.substituida_ms IS NULL "
      "AND u.is_active = 'Y'",
      {token_hash, agora});
  if (!row) return std::nullopt;
  return domain::SessionUser{row->i64("empresa_id"), row->i64("id"), row->str("nome"), row->str("username"),
                             row->i64("expires_at")};
}

// Checks neither expiry, rotation nor the user, so it can be true for a token that find() refuses.
bool exists(Db& db, const std::string& token_hash) {
  return db.one("SELECT 1 AS x FROM sessoes WHERE token_hash = ?", {token_hash}).has_value();
}

// Expired and already replaced sessions are returned too; the caller decides from
// refresh_expires_at and substituida_ms. The lock lasts only as long as the transaction, so the
// decision and mark_replaced() belong in the same one.
std::optional<Renovavel> lock_by_refresh(Db& db, const std::string& refresh_hash) {
  // A no-op UPDATE takes the row lock.
  auto row = db.one(
      "UPDATE sessoes SET refresh_expires_at = refresh_expires_at WHERE refresh_hash = ? "
      "RETURNING id, usuario_id, cadeia, refresh_expires_at, substituida_ms, sucessor",
      {refresh_hash});
  if (!row) return std::nullopt;
  return Renovavel{row->i64("id"),
                   row->i64("usuario_id"),
                   row->str("cadeia"),
                   row->i64("refresh_expires_at"),
                   row->opt_i64("substituida_ms"),
                   row->opt_str("sucessor")};
}

std::optional<domain::SessionUser> active_user(Db& db, int64_t usuario_id) {
  auto user =
      db.one("SELECT empresa_id, id, nome, username FROM usuarios WHERE id = ? AND is_active = 'Y'", {usuario_id});
  if (!user) return std::nullopt;
  return domain::SessionUser{user->i64("empresa_id"), user->i64("id"), user->str("nome"), user->str("username")};
}

// Once substituida_ms is set, find() no longer accepts the access token of this row.
void mark_replaced(Db& db, int64_t id, int64_t quando_ms, const std::string& sucessor) {
  db.exec("UPDATE sessoes SET substituida_ms = ?, sucessor = ? WHERE id = ?", {quando_ms, sucessor, id});
}

void delete_chain(Db& db, const std::string& cadeia) { db.exec("DELETE FROM sessoes WHERE cadeia = ?", {cadeia}); }

// The two limits differ in unit: `agora` is in seconds, `selados_antes_ms` in milliseconds. A
// replaced row keeps its mark after losing its successor, until its refresh secret expires.
void purge(Db& db, int64_t agora, int64_t selados_antes_ms) {
  db.exec("DELETE FROM sessoes WHERE refresh_expires_at <= ?", {agora});
  db.exec("UPDATE sessoes SET sucessor = NULL WHERE sucessor IS NOT NULL AND substituida_ms < ?", {selados_antes_ms});
}

void delete_by_token(Db& db, const std::string& token_hash) {
  db.exec("DELETE FROM sessoes WHERE token_hash = ?", {token_hash});
}

void delete_by_refresh(Db& db, const std::string& refresh_hash) {
  db.exec("DELETE FROM sessoes WHERE refresh_hash = ?", {refresh_hash});
}

// Without a hash to keep, the user is left with no session at all.
void delete_of_user(Db& db, int64_t usuario_id, const std::optional<std::string>& keep_token_hash) {
  if (keep_token_hash)
    db.exec("DELETE FROM sessoes WHERE usuario_id = ? AND token_hash <> ?", {usuario_id, *keep_token_hash});
  else
    db.exec("DELETE FROM sessoes WHERE usuario_id = ?", {usuario_id});
}

}  // namespace tw::store::sessoes
