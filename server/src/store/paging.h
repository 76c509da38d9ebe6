// The count-then-page skeleton of every list: the rows that match, counted, and one page of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/db.h"

namespace tw::store {

// A WHERE built from fixed SQL pieces with their bound values; only whitelisted text reaches SQL.
struct Where {
  std::string sql;  // "empresa_id = ?"
  Params args;

  Where(std::string first, Params values) : sql(std::move(first)), args(std::move(values)) {}
  // Adds " AND (piece)" with the values its placeholders take.
  Where& and_(std::string_view piece, Params values = {});
};

// Which page: ORDER BY text (from a whitelist), LIMIT and OFFSET.
struct PageRequest {
  std::string order_by;
  int64_t limit = 10;
  int64_t offset = 0;
};

// One page of a list as a repository answers it.
template <class T>
struct Pagina {
  std::vector<T> itens;
  int64_t total = 0;  // every matching row, not just this page
};

struct PageRows {
  Rows rows;
  int64_t total = 0;  // every matching row, not just this page
};

// SELECT COUNT(*) FROM `from` WHERE ..., then SELECT `columns` FROM `from` WHERE ... ORDER BY
// ... LIMIT ? OFFSET ?.
PageRows page(Db& db, std::string_view columns, std::string_view from, const Where& where, const PageRequest& paging);

// The same page, each row made a struct by `from_row`.
template <class F>
auto page_as(Db& db, std::string_view columns, std::string_view from, const Where& where, const PageRequest& paging,
             F&& from_row) -> Pagina<decltype(from_row(std::declval<const Row&>()))> {
  auto rows = page(db, columns, from, where, paging);
  Pagina<decltype(from_row(std::declval<const Row&>()))> out;
  out.total = rows.total;
  for (auto& r : rows.rows) out.itens.push_back(from_row(r));
  return out;
}

// A list cut into blocks of its sort key, each the count of its rows, in ascending key order:
// the block that holds the row at `offset` when read ascending (or descending), and how many
// rows the blocks read before it hold. None past the end.
struct Salto {
  size_t bloco = 0;
  int64_t antes = 0;
};
std::optional<Salto> bloco_da_posicao(const std::vector<int64_t>& totais, bool descendente, int64_t offset);

// A LIKE pattern for a case-insensitive "contains" search on both databases:
// use `LOWER(col) LIKE ? ESCAPE '\'` and bind like_contains(text).
std::string like_contains(std::string_view text);

}  // namespace tw::store
