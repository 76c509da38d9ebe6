/*
 * Checks the session purge on an in-memory SQLite database: two equal sessions are created through
 * the service, one is aged by SQL, and the purge must leave the other in place.
 */
#include <gtest/gtest.h>

#include "app/auth.h"
#include "app/empresas.h"
#include "domain/clock.h"
#include "store/migrations.h"
#include "store/sessoes_repo.h"

using namespace tw;

// Sessions whose refresh secret expired are deleted; live ones stay.
TEST(Sessoes, ExpiredSessionsArePurged) {
  auto db = store::open_sqlite(":memory:");
  store::migrate(*db);
  int64_t empresa = std::get<int64_t>(app::empresas::criar(*db, {"LAVA", "Lavanderia", "chefe", "chefe-senha-1"}));
  int64_t usuario = db->scalar_i64("SELECT id FROM usuarios WHERE empresa_id = ?", {empresa});
  auto viva = app::auth::criar_sessao(*db, empresa, usuario, 3600, 3600);
  auto velha = app::auth::criar_sessao(*db, empresa, usuario, 3600, 3600);
  // Sets both expiries to the first seconds of the epoch, so the row counts as expired without
  // waiting out its 3600 seconds.
  db->exec("UPDATE sessoes SET expires_at = 1, refresh_expires_at = 2 WHERE token_hash = ?",
           {domain::token_hash(velha.session_token)});
  app::auth::limpar_sessoes(*db);
  EXPECT_EQ(db->scalar_i64("SELECT COUNT(*) FROM sessoes"), 1);
  EXPECT_TRUE(store::sessoes::find(*db, domain::token_hash(viva.session_token), domain::now_epoch()));
  EXPECT_TRUE(domain::recusa_de(app::auth::renovar(*db, velha.refresh_token, 3600, 3600)));
}
