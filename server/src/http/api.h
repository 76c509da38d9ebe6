// What a resource handler needs: route registration, the request context, errors, the envelope,
// the list query and body readers. See server/ARCHITECTURE.md.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "domain/permissions.h"
#include "domain/recusa.h"
#include "http/message.h"
#include "store/db.h"
#include "store/paging.h"

namespace tw::http {

using json = nlohmann::json;

// A user-caused failure: becomes a non-2xx envelope {success:false, processMessage}.
class ApiError : public std::runtime_error {
public:
  ApiError(int status, std::string message) : std::runtime_error(message), status(status) {}
  int status;
};
[[noreturn]] void bad_request(std::string msg);  // 400
[[noreturn]] void forbidden(std::string msg);    // 403
[[noreturn]] void not_found(std::string msg);    // 404
[[noreturn]] void conflict(std::string msg);     // 409
[[noreturn]] void too_large(std::string msg);    // 413
// 507: the server's disk is full; nothing of the request was kept.
inline constexpr const char* kNoSpaceMessage =
    "Sem espaço em disco no servidor: nada foi gravado. Libere espaço no disco do servidor e tente novamente.";
// A use case's refusal answered with its status and message.
[[noreturn]] void refuse(const domain::Recusa& r);

// The value of a use case's answer, or its refusal thrown as an ApiError.
template <class T>
T take(domain::Resultado<T> r) {
  if (auto* no = std::get_if<domain::Recusa>(&r)) refuse(*no);
  return std::get<T>(std::move(r));
}

using domain::Access;

struct AppConfig;  // http/server.h

class Ctx {
public:
  Ctx(const Request& req, Response& res, const AppConfig& cfg, store::Pool& pool)
      : req(req), res(res), cfg(cfg), pool_(pool) {}

  const Request& req;
  Response& res;
  const AppConfig& cfg;

  // Set by the dispatcher for every route that needs a session.
  int64_t empresa_id = 0;
  int64_t user_id = 0;
  std::string user_name;      // display name (nome)
  std::string username;       // login name
  std::map<int, char> flags;  // codPagina -> 'E' | 'Q' | 'N'
  // True when the route was granted only through a conditional grant (see domain/permissions.h):
  // the handler must then allow just the narrow action (conference: move a line to "P").
  bool conditional_grant = false;

  // A page of an order list says which lists it belongs to and which orders it shows, so that
  // its kept answer follows those only (store::Dependency); left empty, any order write counts.
  unsigned answer_listas = 0;
  std::vector<int64_t> answer_rols;

  // Who acts, as written into updated_by and the histories: the user's name, else the login.
  std::string acting_user() const { return user_name.empty() ? username : user_name; }

  // The database connection for this request (leased on first use, returned after the answer).
  store::Db& db();
  // Returns the connection before slow work that needs none (a password hash); db() leases again.
  void release_db() { lease_.reset(); }

  // Access of the caller to a page by name ("Usuários"); the permission map already ran, this is
  // for the few handlers whose rule depends on the body or the target record.
  Access access(std::string_view page) const;
  bool can(std::string_view page, Access need) const { return access(page) >= need; }

  // Path parameters ("{id}" in the pattern).
  std::string param(std::string_view name) const;
  int64_t param_i64(std::string_view name) const;  // 400 "Identificador inválido." when not an integer

  // Query string value, empty when absent.
  std::string query(std::string_view name) const;
  bool has_query(std::string_view name) const;

  // Body parsed as JSON; 400 with a Portuguese message when malformed, nested deeper than
  // kMaxJsonDepth or of the wrong shape.
  json body_object() const;
  json body_array() const;
  json body_any() const;

  // Answers (status 200/201/204); each sets the envelope.
  void ok(const json& data, std::string_view message = "");
  void ok_text(std::string_view data_json, std::string_view message = "");  // `data` already written
  void created(const json& data, std::string_view message = "");
  void message(std::string_view message);  // 200, data null
  void no_content();                       // 204
  void raw(int status, const json& body);  // bare JSON (login, refresh)
  void raw_text(int status, std::string body_json);

  std::vector<std::pair<std::string, std::string>> path_params;

private:
  store::Pool& pool_;
  std::optional<store::Pool::Lease> lease_;
};

// Arrays and objects inside one another in a request body; this API needs a handful.
inline constexpr size_t kMaxJsonDepth = 64;
// The deepest nesting of arrays and objects in `text` (strings skipped), counted no further
// than just past `limit`. Brackets out of balance are left to the parser.
size_t json_nesting(std::string_view text, size_t limit);

using Handler = std::function<void(Ctx&)>;

// A route and the permission it needs, declared together; there is no route without one.
struct RouteDef {
  RouteDef(std::string method, std::string pattern, domain::Permission permission, Handler handler,
           bool cacheable = false, bool multipart = false, bool slow_lane = false)
      : method(std::move(method)),
        pattern(std::move(pattern)),
        permission(std::move(permission)),
        handler(std::move(handler)),
        cacheable(cacheable),
        multipart(multipart),
        slow_lane(slow_lane) {}

  std::string method;   // GET POST PUT PATCH DELETE
  std::string pattern;  // "/api/Clientes/v1/{id}"
  domain::Permission permission;
  Handler handler;
  // The answer depends only on the company's data and the address (no user, no clock): it is
  // kept in memory and served again until data changes (http/cache.h).
  bool cacheable = false;
  // The one route that takes a multipart/form-data body (parsed into req.files only after the
  // session and permission checks); every other state-changing route takes JSON only.
  bool multipart = false;
  // Open to anyone and costly (a password check): served in a lane of its own with a few threads
  // (http/listener.h), so a flood of it cannot take the workers of those logged in.
  bool slow_lane = false;
};
inline constexpr bool kCacheable = true;
inline constexpr bool kMultipart = true;
inline constexpr bool kSlowLane = true;

std::vector<RouteDef>& route_registry();

// Self-registration from a resource file (vocabulary of permissions: domain::acesso):
//   using namespace tw::domain::acesso;
//   static tw::http::Routes routes{{
//     {"GET", "/api/Clientes/v1", paginas({ver(Clientes), ver(NovoPedido)}), list_clientes},
//     {"GET", "/api/Usuarios/v1/me", sessao(), get_me},
//   }};
struct Routes {
  Routes(std::initializer_list<RouteDef> defs) {
    for (auto& d : defs) route_registry().push_back(d);
  }
};

// ---------- envelope ----------
json envelope(bool success, const json& data, std::string_view message);

// ---------- list query ----------
struct ListQuery {
  int64_t page = 1;
  int64_t per_page = 10;
  std::string filter;     // defFilter, trimmed
  std::string order_sql;  // "column ASC" from the whitelist, empty when none asked
  int64_t offset() const { return (page - 1) * per_page; }
  // The page to read, ordered by the asked sort (else `default_order`), then by `tiebreak`.
  store::PageRequest paging(std::string_view default_order, std::string_view tiebreak) const;
};

constexpr int64_t kMaxItemsPerPage = 1000;

// order_whitelist maps the wire field ("nome") to its SQL expression ("u.nome").
// pageNum < 1, itemsPerPage < 1 or not a number -> 400; itemsPerPage is capped at 1000;
// newOrderBy must be "field" or "field asc|desc" with field in the whitelist, else 400.
ListQuery parse_list_query(const Ctx& ctx, const std::map<std::string, std::string>& order_whitelist,
                           int64_t default_per_page = 10);

// Envelope with `data` = items and the pagination block.
void send_page(Ctx& ctx, const json& items, int64_t total, const ListQuery& q, std::string_view message = "");
// The same with the items already written as a JSON array.
void send_page_text(Ctx& ctx, std::string_view items, int64_t total, const ListQuery& q, std::string_view message = "");

using store::like_contains;  // store/paging.h

// ---------- body readers ----------
// Each throws 400 with a Portuguese message naming the field (label) on a wrong type or a
// missing required value. Text is trimmed; an empty text counts as missing for required fields.
class Body {
public:
  // Reads `obj` where it is (the caller keeps it alive); a temporary is moved in and kept, so
  // `Body b(c.body_object())` does not dangle. Never a copy.
  explicit Body(const json& obj) : obj_(obj) {}
  explicit Body(json&& obj) : owned_(std::move(obj)), obj_(owned_) {}
  Body(const Body&) = delete;
  Body& operator=(const Body&) = delete;
  bool has(std::string_view key) const;                                                        // present and not null
  std::string text(std::string_view key, std::string_view label, size_t max_len = 500) const;  // required
  std::optional<std::string> opt_text(std::string_view key, std::string_view label, size_t max_len = 500) const;
  int64_t integer(std::string_view key, std::string_view label) const;
  std::optional<int64_t> opt_integer(std::string_view key, std::string_view label) const;
  int64_t cents(std::string_view key, std::string_view label) const;  // reais -> cents
  std::optional<int64_t> opt_cents(std::string_view key, std::string_view label) const;
  std::optional<bool> opt_bool(std::string_view key, std::string_view label) const;
  // "Y"/"N" (also true/false); nullopt when absent.
  std::optional<std::string> opt_yn(std::string_view key, std::string_view label) const;
  const json& raw() const { return obj_; }

private:
  json owned_;
  const json& obj_;
};

}  // namespace tw::http
