#include "app/caso.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tw;

// A refusal answered from inside the transaction undoes what the use case wrote before it; a value
// commits; an exception rolls back and goes on.
TEST(Caso, RefusalRollsBackTheTransaction) {
  auto db = store::open_sqlite(":memory:");
  db->exec("CREATE TABLE t (v BIGINT)");
  auto count = [&] { return db->scalar_i64("SELECT COUNT(*) FROM t"); };

  auto no = app::em_transacao(*db, [&]() -> app::Resultado<int64_t> {
    db->exec("INSERT INTO t (v) VALUES (1)");
    return app::Recusa{409, "não"};
  });
  ASSERT_NE(domain::recusa_de(no), nullptr);
  EXPECT_EQ(domain::recusa_de(no)->status, 409);
  EXPECT_EQ(count(), 0);

  auto yes = app::em_transacao(*db, [&]() -> app::Resultado<int64_t> {
    db->exec("INSERT INTO t (v) VALUES (2)");
    return int64_t{2};
  });
  EXPECT_EQ(std::get<int64_t>(yes), 2);
  EXPECT_EQ(count(), 1);

  EXPECT_THROW(app::em_transacao(*db,
                                 [&]() -> app::Resultado<app::Feito> {
                                   db->exec("INSERT INTO t (v) VALUES (3)");
                                   throw std::runtime_error("falha");
                                 }),
               std::runtime_error);
  EXPECT_EQ(count(), 1);
  EXPECT_FALSE(db->in_transaction());
}
