/*
 * Keeps order drafts, one SQL statement per call. Reads, updates and deletes match the draft,
 * company and user together, so another user's id acts like a missing one: nullopt or 0 rows.
 * Timestamps come from the caller.
 */
#include "store/pedido_drafts_repo.h"

namespace tw::store::pedido_drafts {

std::optional<Draft> find(Db& db, int64_t empresa, int64_t user_id, int64_t id) {
  auto r = db.one(
      "SELECT draft_id, payload, created_at, updated_at FROM pedido_drafts "
      "WHERE draft_id = ? AND empresa_id = ? AND user_id = ?",
      {id, empresa, user_id});
  if (!r) return std::nullopt;
  return Draft{r->i64("draft_id"), r->str("payload"), r->str("created_at"), r->str("updated_at")};
}

int64_t insert(Db& db, int64_t empresa, int64_t user_id, const std::string& payload, const std::string& quando) {
  // RETURNING yields the new id in the same statement, with no second query; quando fills both
  // timestamps, so they start equal.
  return db
      .one(
          "INSERT INTO pedido_drafts (empresa_id, user_id, payload, created_at, updated_at) VALUES (?, ?, ?, ?, ?) "
          "RETURNING draft_id",
          {empresa, user_id, payload, quando, quando})
      ->i64("draft_id");
}

int64_t update(Db& db, int64_t empresa, int64_t user_id, int64_t id, const std::string& payload,
               const std::string& quando) {
  // The values bind by position: the SET pair first, then the three keys. created_at keeps its
  // first value.
  return db.exec(
      "UPDATE pedido_drafts SET payload = ?, updated_at = ? WHERE draft_id = ? AND empresa_id = ? AND user_id = ?",
      {payload, quando, id, empresa, user_id});
}

int64_t remove(Db& db, int64_t empresa, int64_t user_id, int64_t id) {
  return db.exec("DELETE FROM pedido_drafts WHERE draft_id = ? AND empresa_id = ? AND user_id = ?",
                 {id, empresa, user_id});
}

}  // namespace tw::store::pedido_drafts
