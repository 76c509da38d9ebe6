/*
 * Keeps a list's SQL text and its bound values in step, then counts and reads one page over the
 * same condition in two queries. The other helpers touch no database.
 */
#include "store/paging.h"

namespace tw::store {

Where& Where::and_(std::string_view piece, Params values) {
  // The parentheses keep an OR inside the piece from widening the whole condition.
  sql += " AND (" + std::string(piece) + ")";
  args.insert(args.end(), std::make_move_iterator(values.begin()), std::make_move_iterator(values.end()));
  return *this;
}

PageRows page(Db& db, std::string_view columns, std::string_view from, const Where& where, const PageRequest& paging) {
  PageRows out;
  const std::string tail = std::string(" FROM ") + std::string(from) + " WHERE " + where.sql;
  out.total = db.scalar_i64("SELECT COUNT(*)" + tail, where.args);
  Params args = where.args;
  args.push_back(paging.limit);
  args.push_back(paging.offset);
  out.rows =
      db.query("SELECT " + std::string(columns) + tail + " ORDER BY " + paging.order_by + " LIMIT ? OFFSET ?", args);
  return out;
}

std::string like_contains(std::string_view text) {
  std::string out = "%";
  for (char c : text) {
    // The backslash is escaped too, being the escape character: `%_O` becomes `%\%\_o%`.
    if (c == '%' || c == '_' || c == '\\') out += '\\';
    out += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  }
  out += '%';
  return out;
}

std::optional<Salto> bloco_da_posicao(const std::vector<int64_t>& totais, bool descendente, int64_t offset) {
  int64_t antes = 0;
  for (size_t i = 0; i < totais.size(); ++i) {
    const size_t b = descendente ? totais.size() - 1 - i : i;
    // Strict, so empty blocks are passed over: totals 3, 0, 2 at offset 3 give block 2, antes 3.
    if (antes + totais[b] > offset) return Salto{b, antes};
    antes += totais[b];
  }
  return std::nullopt;
}

}  // namespace tw::store
