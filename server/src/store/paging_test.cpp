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

// Blocks of 3, 0, 2 and 4 rows: the block holding each position read either way, with the rows
// of the blocks read before it; empty blocks are never chosen; past the end, none.
TEST(Paging, BlockOfAPosition) {
  const std::vector<int64_t> totais{3, 0, 2, 4};
  struct Caso {
    bool desc;
    int64_t offset;
    std::optional<std::pair<size_t, int64_t>> esperado;
  };
  const Caso casos[] = {
      {false, 0, {{0, 0}}},    {false, 2, {{0, 0}}}, {false, 3, {{2, 3}}},     {false, 4, {{2, 3}}},
      {false, 5, {{3, 5}}},    {false, 8, {{3, 5}}}, {false, 9, std::nullopt}, {true, 0, {{3, 0}}},
      {true, 3, {{3, 0}}},     {true, 4, {{2, 4}}},  {true, 6, {{0, 6}}},      {true, 8, {{0, 6}}},
      {true, 9, std::nullopt},
  };
  for (const auto& c : casos) {
    auto s = bloco_da_posicao(totais, c.desc, c.offset);
    ASSERT_EQ(s.has_value(), c.esperado.has_value()) << c.desc << " " << c.offset;
    if (s) EXPECT_EQ(std::make_pair(s->bloco, s->antes), *c.esperado) << c.desc << " " << c.offset;
  }
  EXPECT_FALSE(bloco_da_posicao({}, false, 0));
}
