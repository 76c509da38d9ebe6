#include "store/paging.h"

#include <gtest/gtest.h>

using namespace tw::store;

// The total counts every match; the page follows the order, the limit and the offset; a LIKE
// pattern escapes its wildcards.
TEST(Paging, CountsAllAndReadsOnePage) {
  auto db = open_sqlite(":memory:");
  db->exec("CREATE TABLE t (id BIGINT, empresa_id BIGINT, nome TEXT)");
  const char* nomes[] = {"Ana", "bruno", "Carla", "50%_off", "Davi"};
  for (int64_t i = 0; i < 5; ++i)
    db->exec("INSERT INTO t VALUES (?, ?, ?)", {i + 1, int64_t{7}, std::string(nomes[i])});
  db->exec("INSERT INTO t VALUES (9, 8, 'Ana')");

  Where where("empresa_id = ?", {int64_t{7}});
  auto p =
      page_as(*db, "id, nome", "t", where, {"LOWER(nome) ASC, id", 2, 1}, [](const Row& r) { return r.str("nome"); });
  EXPECT_EQ(p.total, 5);
  EXPECT_EQ(p.itens, (std::vector<std::string>{"Ana", "bruno"}));

  where.and_("LOWER(nome) LIKE ? ESCAPE '\\'", {like_contains("%_O")});
  auto q = page(*db, "id", "t", where, {"id", 10, 0});
  ASSERT_EQ(q.total, 1);
  EXPECT_EQ(q.rows[0].i64("id"), 4);
}
