/*
 * Checks the purge of expired sessions against a fresh in-memory database, with the real
 * migrations and a company whose first user owns both sessions.
 */
#include <gtest/gtest.h>

#include "domain/auth.h"
#include "domain/empresas.h"
#include "store/migrations.h"

using namespace tw;

// Sessions whose refresh secret expired are deleted; live ones stay.
TEST(Sessoes, ExpiredSessionsArePurged) {
  auto db = store::open_sqlite(":memory:");
  store::migrate(*db);
  int64_t empresa = domain::create_company(*db, {"LAVA", "Lavanderia", "chefe", "chefe-senha-1"});
  int64_t usuario = db->scalar_i64("SELECT id FROM usuarios WHERE empresa_id = ?", {empresa});
  auto viva = domain::create_session(*db, empresa, usuario, 3600, 3600);
  auto velha = domain::create_session(*db, empresa, usuario, 3600, 3600);
  // Backdates one session, found by its token's hash. Both expiries move to the distant past, so
  // no waiting is needed.
  db->exec("UPDATE sessoes SET expires_at = 1, refresh_expires_at = 2 WHERE token_hash = ?",
           {domain::token_hash(velha.session_token)});
  domain::purge_expired_sessions(*db);
  EXPECT_EQ(db->scalar_i64("SELECT COUNT(*) FROM sessoes"), 1);
  EXPECT_TRUE(domain::find_session(*db, viva.session_token));
  // The purged session's refresh secret must no longer renew it.
  EXPECT_FALSE(domain::refresh_session(*db, velha.refresh_token, 3600, 3600));
}
