/*
 * Turns requests into checked values and handlers' results into JSON answers. The readers of path,
 * query and body stop at the first invalid value by throwing ApiError, so the code after them can
 * rely on what was read. Enveloped answers are written as text by envelope_text and leave through
 * Ctx::raw_text, which sets status and content type. The ListQuery made by parse_list_query serves
 * both ends of a list: paging() turns it into the SQL page, and send_page reports its numbers to
 * the client.
 */
#include "http/api.h"

#include <algorithm>
#include <charconv>

#include "domain/money.h"
#include "domain/permissions.h"
#include "domain/texto.h"
#include "http/json_out.h"

namespace tw::http {

using domain::trim;

// Declared [[noreturn]] like its siblings, so a function that returns a value may end in one of
// them.
void bad_request(std::string msg) { throw ApiError(400, std::move(msg)); }
void forbidden(std::string msg) { throw ApiError(403, std::move(msg)); }
void not_found(std::string msg) { throw ApiError(404, std::move(msg)); }
void conflict(std::string msg) { throw ApiError(409, std::move(msg)); }
void too_large(std::string msg) { throw ApiError(413, std::move(msg)); }
void refuse(const domain::Recusa& r) { throw ApiError(r.status, r.mensagem); }

std::vector<RouteDef>& route_registry() {
  // Built on the first call, so Routes objects in other source files can register during static
  // initialization, whatever order those files are initialized in.
  static std::vector<RouteDef> all;
  return all;
}

namespace {
// The replace handler writes U+FFFD for invalid UTF-8 instead of throwing, so text with bad bytes
// still gets an answer.
std::string dumped(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// {"data": …, "processMessage": …, "success": …}, with "pagination" for a page.
std::string envelope_text(bool success, std::string_view data, std::string_view message,
                          const ListQuery* page = nullptr, int64_t total = 0) {
  std::string out;
  out.reserve(data.size() + message.size() + 160);
  JsonOut o(out);
  const auto pagination = [&](JsonOut& p) {
    // totalPages rounds up: 21 records at 10 per page give (21 + 9) / 10 = 3 pages, 20 give 2 and
    // none give 0.
    JsonFields f;
    f.number("totalRecords", total)
        .number("pageNum", page->page)
        .number("itemsPerPage", page->per_page)
        .number("totalPages", page->per_page > 0 ? (total + page->per_page - 1) / page->per_page : int64_t{0});
    f.write(p);
  };
  JsonFields f;
  // data is JSON text already written and goes in as it is; message is plain text.
  f.boolean("success", success).raw("data", data).text("processMessage", message);
  if (page) f.nested("pagination", pagination);
  f.write(o);
  return out;
}
}  // namespace

json envelope(bool success, const json& data, std::string_view message) {
  // Parses the text the answers are made of, so the two forms of the envelope cannot drift apart.
  return json::parse(envelope_text(success, dumped(data), message));
}

store::Db& Ctx::db() {
  if (!lease_) lease_.emplace(pool_.lease());
  // The first * opens the optional, the second the lease.
  return **lease_;
}

Access Ctx::access(std::string_view page) const {
  const domain::Page* p = domain::find_page_by_name(page);
  // Denies by default: a page name that is not found and a page missing from flags both give None.
  if (!p) return Access::None;
  auto it = flags.find(p->cod_pagina);
  if (it == flags.end()) return Access::None;
  return domain::level_of(it->second);
}

std::string Ctx::param(std::string_view name) const {
  for (auto& [k, v] : path_params)
    if (k == name) return v;
  return {};
}

int64_t Ctx::param_i64(std::string_view name) const {
  std::string v = param(name);
  int64_t out = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
  // from_chars skips no spaces, takes no plus sign and reports overflow, and p must reach the end:
  // "12a" and "" are refused here, while "-5" parses and fails on out < 0.
  if (v.empty() || ec != std::errc() || p != v.data() + v.size() || out < 0)
    bad_request("Identificador inválido: " + v.substr(0, 40) + ".");
  return out;
}

std::string Ctx::query(std::string_view name) const { return req.get_param_value(name); }

bool Ctx::has_query(std::string_view name) const { return req.has_param(name); }

size_t json_nesting(std::string_view text, size_t limit) {
  size_t depth = 0, deepest = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    if (in_string) {
      // A backslash skips the byte after it, so an escaped quote does not close the string, while
      // the quote after an escaped backslash does.
      if (ch == '\\')
        ++i;
      else if (ch == '"')
        in_string = false;
    } else if (ch == '"') {
      in_string = true;
    } else if (ch == '[' || ch == '{') {
      // Returns at the first level past the limit: with limit 64, a run of 100000 '[' gives 65
      // after 65 characters.
      if (++depth > limit) return depth;
      deepest = std::max(deepest, depth);
    } else if ((ch == ']' || ch == '}') && depth > 0) {
      // Reached only with depth above 0, as a stray closing bracket would wrap the unsigned
      // counter.
      --depth;
    }
  }
  return deepest;
}

json Ctx::body_any() const {
  if (trim(req.body).empty()) bad_request("Corpo da requisição vazio: envie um JSON.");
  // Parsing is iterative, but copying, comparing and writing a document recurse once per level:
  // a deep one would end the process on its stack.
  if (json_nesting(req.body, kMaxJsonDepth) > kMaxJsonDepth)
    bad_request("JSON com aninhamento profundo demais no corpo da requisição (máximo de " +
                std::to_string(kMaxJsonDepth) + " níveis).");
  // With exceptions off, bad syntax comes back as a discarded value, which the next line turns
  // into a 400.
  json j = json::parse(req.body, nullptr, false);
  if (j.is_discarded()) bad_request("JSON inválido no corpo da requisição.");
  return j;
}

json Ctx::body_object() const {
  json j = body_any();
  if (!j.is_object()) bad_request("O corpo da requisição deve ser um objeto JSON.");
  return j;
}

json Ctx::body_array() const {
  json j = body_any();
  if (!j.is_array()) bad_request("O corpo da requisição deve ser uma lista JSON.");
  return j;
}

void Ctx::raw(int status, const json& body) { raw_text(status, dumped(body)); }

void Ctx::raw_text(int status, std::string body) {
  res.status = status;
  res.set_content(std::move(body), "application/json; charset=utf-8");
}

void Ctx::ok(const json& data, std::string_view message) { ok_text(dumped(data), message); }
void Ctx::ok_text(std::string_view data, std::string_view message) {
  raw_text(200, envelope_text(true, data, message));
}
void Ctx::created(const json& data, std::string_view message) {
  raw_text(201, envelope_text(true, dumped(data), message));
}
// "null" is JSON text here, so data is a real null and not a string.
void Ctx::message(std::string_view message) { raw_text(200, envelope_text(true, "null", message)); }
void Ctx::no_content() {
  res.status = 204;
  // HTTP allows no content in a 204, so a body set earlier is dropped.
  res.body.clear();
}

namespace {
// The whole trimmed text must be a number that fits: " 42 " gives 42, while "4.0", "+4" and ""
// give nullopt. Negatives pass, so callers check their own range.
std::optional<int64_t> to_int(const std::string& s) {
  int64_t out = 0;
  std::string t = trim(s);
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  if (t.empty() || ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
  return out;
}
}  // namespace

ListQuery parse_list_query(const Ctx& ctx, const std::map<std::string, std::string>& order_whitelist,
                           int64_t default_per_page) {
  ListQuery q;
  // Set before the query is read: an absent or empty itemsPerPage keeps the caller's default,
  // which the cap below does not touch.
  q.per_page = default_per_page;
  if (std::string v = ctx.query("pageNum"); !v.empty()) {
    auto n = to_int(v);
    // The upper bound keeps offset() small: with the capped page size it reaches at most 999999 *
    // 1000.
    if (!n || *n < 1 || *n > 1000000) bad_request("Parâmetro pageNum inválido: use um número a partir de 1.");
    q.page = *n;
  }
  if (std::string v = ctx.query("itemsPerPage"); !v.empty()) {
    auto n = to_int(v);
    if (!n || *n < 1) bad_request("Parâmetro itemsPerPage inválido: use um número a partir de 1.");
    q.per_page = std::min(*n, kMaxItemsPerPage);
  }
  q.filter = trim(ctx.query("defFilter"));
  // size() counts bytes, so an accented letter in UTF-8 uses up two of the 200.
  if (q.filter.size() > 200) bad_request("Texto de busca muito longo (máximo de 200 caracteres).");
  if (std::string v = trim(ctx.query("newOrderBy")); !v.empty()) {
    std::string field = v, dir = "asc";
    // Splits at the first space: "nome  DESC" gives "nome" and, trimmed and lowercased, "desc".
    // "nome asc x" leaves "asc x", which is refused below.
    if (auto sp = v.find(' '); sp != std::string::npos) {
      field = v.substr(0, sp);
      dir = trim(v.substr(sp + 1));
      for (auto& c : dir) c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    auto it = order_whitelist.find(field);
    if (it == order_whitelist.end() || (dir != "asc" && dir != "desc")) {
      std::string allowed;
      for (auto& [k, _] : order_whitelist) allowed += (allowed.empty() ? "" : ", ") + k;
      bad_request("Ordenação inválida: \"" + v.substr(0, 60) +
                  "\". Use um destes campos seguido de asc ou desc: " + allowed + ".");
    }
    // Only the whitelist's own expression and a fixed word enter the SQL; the client's text serves
    // for the lookup and the error message.
    q.order_sql = it->second + (dir == "desc" ? " DESC" : " ASC");
  }
  return q;
}

store::PageRequest ListQuery::paging(std::string_view default_order, std::string_view tiebreak) const {
  std::string order = order_sql.empty() ? std::string(default_order) : order_sql;
  // The tiebreak goes last, as in "u.nome DESC, u.id": without a fixed order among equal rows, one
  // could appear on two pages or on none.
  if (!tiebreak.empty()) order += ", " + std::string(tiebreak);
  return {std::move(order), per_page, offset()};
}

void send_page(Ctx& ctx, const json& items, int64_t total, const ListQuery& q, std::string_view message) {
  send_page_text(ctx, dumped(items), total, q, message);
}

void send_page_text(Ctx& ctx, std::string_view items, int64_t total, const ListQuery& q, std::string_view message) {
  // Passing q is what adds the pagination block. total must count the records of all pages, since
  // totalPages is worked out from it.
  ctx.raw_text(200, envelope_text(true, items, message, &q, total));
}

// ---------- Body ----------
namespace {
std::string field_label(std::string_view label) { return "\"" + std::string(label) + "\""; }
}  // namespace

bool Body::has(std::string_view key) const {
  auto it = obj_.find(std::string(key));
  return it != obj_.end() && !it->is_null();
}

// A blank text comes back as "" and not as nullopt, so a caller can tell a cleared field from an
// absent one; text() refuses both.
std::optional<std::string> Body::opt_text(std::string_view key, std::string_view label, size_t max_len) const {
  auto it = obj_.find(std::string(key));
  if (it == obj_.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) bad_request("O campo " + field_label(label) + " deve ser um texto.");
  std::string v = trim(it->get<std::string>());
  // Measured after the trim, so surrounding spaces do not count.
  if (v.size() > max_len)
    bad_request("O campo " + field_label(label) + " excede " + std::to_string(max_len) + " caracteres.");
  return v;
}

std::string Body::text(std::string_view key, std::string_view label, size_t max_len) const {
  auto v = opt_text(key, label, max_len);
  if (!v || v->empty()) bad_request("O campo " + field_label(label) + " é obrigatório.");
  return *v;
}

// Takes 12, 12.0 and "12" alike; 12.5 and "12x" reach the refusal at the end.
std::optional<int64_t> Body::opt_integer(std::string_view key, std::string_view label) const {
  auto it = obj_.find(std::string(key));
  if (it == obj_.end() || it->is_null()) return std::nullopt;
  if (it->is_number_integer()) return it->get<int64_t>();
  if (it->is_number_float()) {
    double d = it->get<double>();
    if (d == static_cast<double>(static_cast<int64_t>(d))) return static_cast<int64_t>(d);
  }
  if (it->is_string()) {
    if (auto n = to_int(it->get<std::string>())) return n;
  }
  bad_request("O campo " + field_label(label) + " deve ser um número inteiro.");
}

int64_t Body::integer(std::string_view key, std::string_view label) const {
  auto v = opt_integer(key, label);
  if (!v) bad_request("O campo " + field_label(label) + " é obrigatório.");
  return *v;
}

std::optional<int64_t> Body::opt_cents(std::string_view key, std::string_view label) const {
  auto it = obj_.find(std::string(key));
  if (it == obj_.end() || it->is_null()) return std::nullopt;
  auto c = domain::parse_cents(*it);
  // An absent field has already returned, so an empty result here means a value that could not be
  // read as money.
  if (!c) bad_request("O campo " + field_label(label) + " deve ser um valor em reais.");
  return c;
}

int64_t Body::cents(std::string_view key, std::string_view label) const {
  auto v = opt_cents(key, label);
  if (!v) bad_request("O campo " + field_label(label) + " é obrigatório.");
  return *v;
}

std::optional<bool> Body::opt_bool(std::string_view key, std::string_view label) const {
  auto it = obj_.find(std::string(key));
  if (it == obj_.end() || it->is_null()) return std::nullopt;
  if (it->is_boolean()) return it->get<bool>();
  // No conversion is tried: 1 and "true" are refused too.
  bad_request("O campo " + field_label(label) + " deve ser verdadeiro ou falso.");
}

std::optional<std::string> Body::opt_yn(std::string_view key, std::string_view label) const {
  auto it = obj_.find(std::string(key));
  if (it == obj_.end() || it->is_null()) return std::nullopt;
  if (it->is_boolean()) return std::string(it->get<bool>() ? "Y" : "N");
  if (it->is_string()) {
    std::string v = trim(it->get<std::string>());
    // "S" counts as yes as well, and the answer is normalized to a capital "Y" or "N". Whole words
    // such as "sim" are refused.
    if (v == "Y" || v == "y" || v == "S" || v == "s") return std::string("Y");
    if (v == "N" || v == "n") return std::string("N");
  }
  bad_request("O campo " + field_label(label) + " deve ser \"Y\" ou \"N\".");
}

}  // namespace tw::http
