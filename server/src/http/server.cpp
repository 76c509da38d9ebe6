#include "http/server.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "domain/auth.h"
#include "domain/clock.h"
#include "domain/login_guard.h"
#include "domain/permissions.h"
#include "domain/texto.h"
#include "http/api.h"
#include "http/cache.h"
#include "http/flights.h"
#include "http/listener.h"
#include "http/session_cookies.h"
#include "store/alteracoes_repo.h"
#include "store/disco_cheio.h"
#include "store/sessoes_repo.h"
#include "store/usuarios_repo.h"

namespace tw::http {

namespace {

std::mutex g_log_mu;

struct Segment {
  bool literal;
  std::string text;  // literal text or parameter name
};

struct CompiledRoute {
  std::string method;
  std::string pattern;
  std::vector<Segment> segments;
  uint64_t literal_mask = 0;  // higher = literals earlier; picks /v1/me over /v1/{id}
  Handler handler;
  domain::Permission permission;
  bool cacheable;
  bool multipart;
  unsigned domains;  // what a kept answer is built from
  bool one_order;    // of the orders, only the one whose ROL is the path's {id}
  bool slow_lane;
};

struct AnswerDeps {
  unsigned domains;
  bool one_order = false;
};

// What each answer kept in memory is built from. An order list reads the orders only (the
// customer's name is copied into each order); an order embeds its customer and reads only its
// own rows of the orders, so a write to another order keeps it; the products come from the
// catalogue. A route marked kCacheable that is not listed depends on every kind of data.
const std::map<std::string, AnswerDeps>& answer_domains() {
  using namespace store;
  static const std::map<std::string, AnswerDeps> m = {
      {"GET /api/Pedidos/v1", {kPedidos}},
      {"GET /api/Pedidos/v1/{id}", {kPedidos | kCatalogo, true}},
      {"GET /api/Produtos/v1", {kCatalogo}},
      {"GET /api/Produtos/v1/{id}", {kCatalogo}},
  };
  return m;
}

// The ROL an answer of one order is of: the {id} read as the handler reads it (Ctx::param_i64);
// 0 (every order of the company) when it reads as none.
int64_t rol_of(const std::vector<std::pair<std::string, std::string>>& params) {
  for (auto& [name, v] : params) {
    if (name != "id") continue;
    int64_t out = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    if (v.empty() || ec != std::errc() || p != v.data() + v.size() || out <= 0) return 0;
    return out;
  }
  return 0;
}

// Checked sessions: a user, a permission or a session of the session's company that changed (or
// one changed with no company known, as at login or from the command line).
constexpr unsigned kSessionDomains = store::kUsuarios | store::kSessoes;

std::vector<std::string> split_path(std::string_view path) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < path.size()) {
    if (path[i] == '/') {
      ++i;
      continue;
    }
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    out.emplace_back(path.substr(i, j - i));
    i = j;
  }
  return out;
}

CompiledRoute compile(const RouteDef& d) {
  auto dep = answer_domains().find(d.method + " " + d.pattern);
  bool listed = dep != answer_domains().end();
  CompiledRoute r{d.method,
                  d.pattern,
                  {},
                  0,
                  d.handler,
                  d.permission,
                  d.cacheable || listed,
                  d.multipart,
                  listed ? dep->second.domains : store::kTodos,
                  listed && dep->second.one_order,
                  d.slow_lane};
  auto parts = split_path(d.pattern);
  for (size_t i = 0; i < parts.size(); ++i) {
    auto& p = parts[i];
    bool param = p.size() > 2 && p.front() == '{' && p.back() == '}';
    r.segments.push_back({!param, param ? p.substr(1, p.size() - 2) : p});
    if (!param && i < 63) r.literal_mask |= uint64_t{1} << (63 - i);
  }
  return r;
}

}  // namespace

std::string cookie_value(const Request& req, std::string_view name) {
  size_t n = req.get_header_value_count("Cookie");
  for (size_t k = 0; k < n; ++k) {
    std::string header = req.get_header_value("Cookie", k);
    std::string_view rest = header;
    while (!rest.empty()) {
      size_t end = rest.find(';');
      std::string part = domain::trim(rest.substr(0, end));
      auto eq = part.find('=');
      if (eq != std::string::npos && std::string_view(part).substr(0, eq) == name) return part.substr(eq + 1);
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
  }
  return {};
}

std::string cookie_value(const Ctx& ctx, const std::string& name) { return cookie_value(ctx.req, name); }

bool reached_over_https(const Ctx& ctx) {
  if (ctx.cfg.public_url.rfind("https://", 0) == 0) return true;
  return ctx.cfg.trust_proxy && ctx.req.get_header_value("X-Forwarded-Proto") == "https";
}

std::string client_address(const Ctx& ctx) {
  if (ctx.cfg.trust_proxy) {
    std::string fwd = ctx.req.get_header_value("X-Forwarded-For");
    if (!fwd.empty()) return domain::trim(fwd.substr(0, fwd.find(',')));
  }
  return ctx.req.remote_addr;
}

void set_cookie(Ctx& ctx, const std::string& name, const std::string& value, int max_age) {
  std::string c = name + "=" + value + "; Path=/; HttpOnly; SameSite=Lax; Max-Age=" + std::to_string(max_age);
  if (reached_over_https(ctx)) c += "; Secure";
  ctx.res.add_header("Set-Cookie", c);
}

std::vector<std::string> route_faults() {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (auto& d : route_registry()) {
    std::string route = d.method + " " + d.pattern;
    if (auto fault = domain::permission_fault(d.permission); !fault.empty()) out.push_back(route + ": " + fault);
    if (!seen.insert(route).second) out.push_back(route + ": registrada duas vezes");
  }
  return out;
}

namespace {

// A session found valid in the database, with the user's page flags.
struct KnownSession {
  domain::SessionUser user;
  std::map<int, char> flags;
};

constexpr const char* kJson = "application/json; charset=utf-8";
constexpr size_t kMaxKeptAnswer = 64 * 1024;
// Kept answers: 64 MiB (bodies, keys and bookkeeping) holds some 20,000 orders or list pages of a
// few KiB, more than the distinct paths a busy shop's screens ask for within --cache-seconds; the
// entry cap bounds the index when the answers are tiny.
constexpr size_t kAnswerBytes = size_t{64} << 20;
constexpr size_t kAnswerEntries = 65536;
// Checked sessions: a few hundred bytes each, one per signed-in browser or client.
constexpr size_t kSessionEntries = 20000;
// How long a request waits for the same answer computed by another before computing its own.
constexpr auto kFlightWait = std::chrono::seconds(10);
// How often the count of changes made by the administration commands is read: what those change
// is seen within this, whatever --cache-seconds says.
constexpr auto kOutsideWatch = std::chrono::milliseconds(250);

}  // namespace

struct Server::Impl {
  AppConfig cfg;
  store::Pool& pool;
  std::unique_ptr<Listener> listener;
  std::vector<CompiledRoute> routes;
  std::set<std::string> slow_methods;  // the methods of the routes served in the slow lane
  int bound_port = -1;
  GenerationCache<KnownSession> sessions;
  GenerationCache<std::string> answers;
  Flights flights;  // answers of cacheable routes being computed
  // Watches for changes made by other programs while anything is kept (store/alteracoes_repo.h).
  std::thread watcher;
  std::mutex watch_mu;
  std::condition_variable watch_cv;
  bool watch_stop = false;
  // Removes the pictures no record uses (set by the program's entry), a few times within their age.
  std::function<size_t()> sweep;
  std::thread sweeper;

  Impl(AppConfig c, store::Pool& p)
      : cfg(std::move(c)),
        pool(p),
        sessions(kSessionEntries, std::chrono::seconds(cfg.cache_seconds)),
        answers(kAnswerEntries, kAnswerBytes, std::chrono::seconds(cfg.cache_seconds)) {}
  ~Impl() {
    stop_watch();
    stop_sweep();
  }

  void start_sweep() {
    auto every = std::chrono::seconds(std::clamp(cfg.storage_orphan_seconds / 4, 1, 3600));
    sweeper = std::thread([this, every] {
      std::unique_lock lock(watch_mu);
      while (!watch_cv.wait_for(lock, every, [this] { return sweep_stop; })) {
        lock.unlock();
        try {
          if (size_t n = sweep(); n > 0 && !cfg.quiet) {
            std::lock_guard log_lock(g_log_mu);
            std::printf("%s %zu imagens sem uso removidas\n", domain::now_iso().c_str(), n);
            std::fflush(stdout);
          }
        } catch (const std::exception& e) {
          std::fprintf(stderr, "erro ao remover imagens sem uso: %s\n", e.what());
        }
        lock.lock();
      }
    });
  }

  void stop_sweep() {
    if (!sweeper.joinable()) return;
    {
      std::lock_guard lock(watch_mu);
      sweep_stop = true;
    }
    watch_cv.notify_all();
    sweeper.join();
  }
  bool sweep_stop = false;

  // The count as the server starts is read before it serves: nothing kept can be older.
  void start_watch() {
    watch_stop = false;
    std::optional<int64_t> seen;
    try {
      auto db = pool.lease();
      seen = store::alteracoes::contagem(*db);
    } catch (const std::exception&) {}  // read again by the loop, which reports it
    watcher = std::thread([this, seen]() mutable {
      bool failing = false;
      std::unique_lock lock(watch_mu);
      while (!watch_cv.wait_for(lock, kOutsideWatch, [this] { return watch_stop; })) {
        lock.unlock();
        try {
          auto db = pool.lease();
          const int64_t n = store::alteracoes::contagem(*db);
          if (!seen || n != *seen) {
            store::note_outside_write();
            std::lock_guard log_lock(g_log_mu);
            std::printf("%s alterações feitas fora do servidor: respostas e sessões em memória descartadas\n",
                        domain::now_iso().c_str());
            std::fflush(stdout);
          }
          seen = n;
          failing = false;
        } catch (const std::exception& e) {
          // Not knowing what changed, nothing kept is trusted.
          store::note_outside_write();
          seen.reset();
          if (!failing) std::fprintf(stderr, "erro ao procurar alterações feitas fora do servidor: %s\n", e.what());
          failing = true;
        }
        lock.lock();
      }
    });
  }

  void stop_watch() {
    if (!watcher.joinable()) return;
    {
      std::lock_guard lock(watch_mu);
      watch_stop = true;
    }
    watch_cv.notify_all();
    watcher.join();
  }

  bool origin_allowed(const std::string& origin) const {
    for (auto& o : cfg.allowed_origins)
      if (o == origin) return true;
    return false;
  }

  void apply_cors(const Request& req, Response& res) const {
    std::string origin = req.get_header_value("Origin");
    if (!res.has_header("Vary")) res.set_header("Vary", "Origin");
    if (origin.empty() || !origin_allowed(origin) || res.has_header("Access-Control-Allow-Origin")) return;
    res.set_header("Access-Control-Allow-Origin", origin);
    res.set_header("Access-Control-Allow-Credentials", "true");
  }

  static void send_error(Response& res, int status, const std::string& msg) {
    res.status = status;
    res.set_content(envelope(false, nullptr, msg).dump(-1, ' ', false, json::error_handler_t::replace), kJson);
  }

  void log_line(const Request& req, const Response& res) const {
    if (cfg.quiet) return;
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - req.received_at).count();
    // Path only: the query string may carry search text; cookies and bodies are never logged.
    std::string path = req.path.size() > 200 ? req.path.substr(0, 200) + "..." : req.path;
    for (auto& c : path)
      if (static_cast<unsigned char>(c) < 0x20) c = '?';
    std::lock_guard lock(g_log_mu);
    std::fprintf(stdout, "%s %s %s %d %.1fms\n", domain::now_iso().c_str(), req.method.c_str(), path.c_str(),
                 res.status, ms);
    std::fflush(stdout);
  }

  // The route for a path; `path_known` tells 405 from 404 when none fits the method.
  const CompiledRoute* match(const Request& req, std::vector<std::pair<std::string, std::string>>& params,
                             bool& path_known) const {
    auto parts = split_path(req.path);
    const CompiledRoute* best = nullptr;
    path_known = false;
    for (auto& r : routes) {
      if (r.segments.size() != parts.size()) continue;
      std::vector<std::pair<std::string, std::string>> found;
      bool ok = true;
      for (size_t i = 0; i < parts.size() && ok; ++i) {
        if (r.segments[i].literal)
          ok = r.segments[i].text == parts[i];
        else
          found.emplace_back(r.segments[i].text, parts[i]);
      }
      if (!ok) continue;
      path_known = true;
      if (r.method != req.method) continue;
      if (!best || r.literal_mask > best->literal_mask) {
        best = &r;
        params = std::move(found);
      }
    }
    return best;
  }

  static std::string answer_key(int64_t empresa_id, const Request& req) {
    return std::to_string(empresa_id) + ' ' + req.target;
  }

  // Answered from memory: a kept answer of a cacheable route, for a session already validated,
  // whose permissions allow it. Anything else goes to a worker.
  bool fast(const Request& req, Response& res) {
    if (req.method != "GET") return false;
    std::vector<std::pair<std::string, std::string>> params;
    bool known = false;
    const CompiledRoute* route = match(req, params, known);
    if (!route || !route->cacheable) return false;
    std::string token = cookie_value(req, kSessionCookie);
    if (token.empty()) return false;
    auto session = sessions.get(domain::token_hash(token));
    if (!session || session->user.expires_at <= domain::now_epoch()) return false;
    if (domain::decide(route->permission, session->flags) != domain::Decision::Allow) return false;
    auto body = answers.get(answer_key(session->user.empresa_id, req));
    if (!body) return false;
    apply_cors(req, res);
    res.status = 200;
    res.set_content(*body, kJson);
    return true;
  }

  // A list page is kept following only its lists and its orders, whose generations are read
  // after the page (its orders known only then): kept only if no order write of the company ran
  // since the page was begun, so none can have slipped between the page and those generations.
  void keep_answer(Ctx& ctx, const std::string& key, const store::Dependency& dep, uint64_t generation) {
    if (!ctx.answer_listas) return answers.put(key, ctx.res.body, dep, generation);
    store::Dependency page = dep;
    page.listas = ctx.answer_listas;
    page.rols = std::move(ctx.answer_rols);
    const uint64_t page_generation = store::data_generation(page);
    if (store::data_generation(dep) != generation) return;
    answers.put(key, ctx.res.body, page, page_generation);
  }

  // The media type of a request body, lower case, without parameters.
  static std::string media_type(const Request& req) {
    std::string ct = req.get_header_value("Content-Type");
    ct = domain::trim(std::string_view(ct).substr(0, ct.find(';')));
    for (auto& ch : ct) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return ct;
  }

  // The route a request would reach, or none.
  const CompiledRoute* route_of(const Request& req) const {
    std::vector<std::pair<std::string, std::string>> params;
    bool known = false;
    return match(req, params, known);
  }

  // On the I/O thread, for every request not answered from memory: the method is looked at first,
  // so requests of a method no slow route has pay no route lookup here.
  // The lane of a request: 0 the workers', 1 the slow lane, 2 the slow lane ahead of the rest
  // (an address with no failed login remembered: a flood of wrong logins from other addresses
  // fills the slow lane's queue, never this one).
  int slow_route(const Request& req) const {
    if (!slow_methods.count(req.method)) return 0;
    const CompiledRoute* r = route_of(req);
    if (!r || !r->slow_lane) return 0;
    std::string address = req.remote_addr;
    if (cfg.trust_proxy) {
      std::string fwd = req.get_header_value("X-Forwarded-For");
      if (!fwd.empty()) address = domain::trim(fwd.substr(0, fwd.find(',')));
    }
    return domain::login_guard().clean(address) ? 2 : 1;
  }

  bool upload_route(const Request& req) const {
    const CompiledRoute* r = route_of(req);
    return r && r->multipart;
  }

  // Before the body is read. A browser names the page's origin on every request that changes
  // something: one from another site is refused before it runs, with or without a body (an
  // empty POST, a form, a logout). Programs that are not browsers send no Origin. A
  // state-changing request with a body must also say it is JSON (the upload route: a multipart
  // form), which a plain HTML form cannot send without a preflight.
  int check_head(const Request& req, uint64_t body_length) const {
    const std::string& m = req.method;
    if (m != "POST" && m != "PUT" && m != "PATCH" && m != "DELETE") return 0;
    for (size_t i = 0, n = req.get_header_value_count("Origin"); i < n; ++i)
      if (!origin_allowed(req.get_header_value("Origin", i))) return 403;
    if (body_length == 0) return 0;
    std::string media = media_type(req);
    if (upload_route(req)) return media == "multipart/form-data" ? 0 : 415;
    return media == "application/json" ? 0 : 415;
  }

  void dispatch(Request& req, Response& res) {
    apply_cors(req, res);
    if (req.method == "OPTIONS") return preflight(req, res);
    std::vector<std::pair<std::string, std::string>> params;
    bool path_known = false;
    const CompiledRoute* best = match(req, params, path_known);
    if (!best) {
      if (path_known) return send_error(res, 405, "Método não permitido para este endereço.");
      return send_error(res, 404, "Recurso não encontrado.");
    }

    Ctx ctx(req, res, cfg, pool);
    ctx.path_params = std::move(params);
    // Writes change the data of the caller's company only (set below, once the session is known).
    store::WriteScope scope(0);
    try {
      if (best->permission.access != domain::RouteAccess::Public) {
        std::string token = cookie_value(ctx, kSessionCookie);
        std::string hash = token.empty() ? std::string() : domain::token_hash(token);
        auto known = hash.empty() ? nullptr : sessions.get(hash);
        if (known && known->user.expires_at > domain::now_epoch()) {
          ctx.empresa_id = known->user.empresa_id;
          ctx.user_id = known->user.user_id;
          ctx.user_name = known->user.nome;
          ctx.username = known->user.username;
          ctx.flags = known->flags;
        } else {
          auto buscar = [&] {
            return hash.empty() ? std::nullopt : store::sessoes::find(ctx.db(), hash, domain::now_epoch());
          };
          auto user = buscar();
          if (!user) throw ApiError(401, "Sessão expirada ou inexistente. Faça login novamente.");
          // The generation of the session's company is read before the check that is kept, so a
          // logout or a permission change racing with this request is not kept as valid.
          uint64_t generation = store::data_generation(user->empresa_id, kSessionDomains);
          user = buscar();
          if (!user) throw ApiError(401, "Sessão expirada ou inexistente. Faça login novamente.");
          ctx.empresa_id = user->empresa_id;
          ctx.user_id = user->user_id;
          ctx.user_name = user->nome;
          ctx.username = user->username;
          for (auto& [cod, f] : store::usuarios::flags(ctx.db(), ctx.user_id))
            ctx.flags[static_cast<int>(cod)] = f.flag.empty() ? 'N' : f.flag[0];
          sessions.put(hash, KnownSession{*user, ctx.flags}, {user->empresa_id, kSessionDomains}, generation);
        }
        store::WriteScope::set_company(ctx.empresa_id);
        switch (domain::decide(best->permission, ctx.flags)) {
          case domain::Decision::Allow:
            break;
          case domain::Decision::AllowConditional:
            ctx.conditional_grant = true;
            break;
          case domain::Decision::Deny:
            throw ApiError(403, req.method == "GET" ? "Você não tem permissão para visualizar este recurso."
                                                    : "Você não tem permissão para realizar esta operação.");
        }
      }
      // Only now, with the caller known and allowed, is a form taken apart.
      if (best->multipart && req.is_multipart_form_data() &&
          !parse_multipart(req.body, multipart_boundary(req.get_header_value("Content-Type")), req.files))
        bad_request("Formulário multipart malformado.");
      const store::Dependency dep{ctx.empresa_id, best->domains, best->one_order ? rol_of(ctx.path_params) : 0};
      const uint64_t generation = store::data_generation(dep);
      const bool keeps = best->cacheable && ctx.empresa_id > 0;
      const std::string key = keeps ? answer_key(ctx.empresa_id, req) : std::string();
      std::shared_ptr<Flights::Flight> flight;
      if (keeps && cfg.cache_seconds > 0) {
        bool leads = false;
        flight = flights.join(key, generation, leads);
        if (!leads) {
          ctx.release_db();  // the one computing it may need this connection
          if (auto body = flights.wait(key, flight, kFlightWait)) {
            res.status = 200;
            res.set_content(*body, kJson);
            return;
          }
          flight.reset();  // no answer came: this request computes its own
        }
      }
      // The flight lands when this ends, with the answer or, on a refusal or an error, without.
      std::shared_ptr<const std::string> shared_body;
      struct Landing {
        Flights& flights;
        const std::shared_ptr<Flights::Flight>& flight;
        std::shared_ptr<const std::string>& body;
        const std::string& key;
        ~Landing() {
          if (flight) flights.land(key, flight, std::move(body));
        }
      } landing{flights, flight, shared_body, key};
      best->handler(ctx);
      if (res.status < 0) res.status = 200;
      if (flight && res.status == 200) shared_body = std::make_shared<const std::string>(res.body);
      // Only what was found is kept (a 404 of an order not yet created is asked again), and no
      // big page (itemsPerPage in the hundreds).
      if (keeps && res.status == 200 && res.body.size() <= kMaxKeptAnswer) keep_answer(ctx, key, dep, generation);
    } catch (const ApiError& e) {
      send_error(res, e.status, e.what());
    } catch (const store::DiskFull& e) {
      std::fprintf(stderr, "disco cheio em %s %s: %s\n", req.method.c_str(), best->pattern.c_str(), e.what());
      send_error(res, 507, kNoSpaceMessage);
    } catch (const store::DbError& e) {
      if (e.unique_violation) {
        send_error(res, 409, "Já existe um registro com estes dados.");
      } else if (e.fk_violation) {
        send_error(res, 409, "Operação não permitida: o registro está ligado a outros dados.");
      } else {
        std::fprintf(stderr, "erro de banco em %s %s: %s\n", req.method.c_str(), best->pattern.c_str(), e.what());
        send_error(res, 500, "Erro interno ao acessar os dados. Tente novamente.");
      }
    } catch (const json::exception& e) {
      send_error(res, 400, "Dados inválidos no corpo da requisição.");
    } catch (const std::system_error& e) {
      const int err = e.code().value();
      if (e.code().category() == std::generic_category() || e.code().category() == std::system_category()) {
        if (err == ENOSPC || err == EDQUOT) return send_error(res, 507, kNoSpaceMessage);
      }
      std::fprintf(stderr, "erro interno em %s %s: %s\n", req.method.c_str(), best->pattern.c_str(), e.what());
      send_error(res, 500, "Erro interno. Tente novamente.");
    } catch (const std::exception& e) {
      std::fprintf(stderr, "erro interno em %s %s: %s\n", req.method.c_str(), best->pattern.c_str(), e.what());
      send_error(res, 500, "Erro interno. Tente novamente.");
    }
  }

  void preflight(const Request& req, Response& res) {
    std::string origin = req.get_header_value("Origin");
    res.set_header("Vary", "Origin");
    if (origin.empty() || !origin_allowed(origin)) return send_error(res, 403, "Origem não permitida.");
    res.status = 204;
    res.set_header("Access-Control-Allow-Origin", origin);
    res.set_header("Access-Control-Allow-Credentials", "true");
    res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS");
    std::string asked = req.get_header_value("Access-Control-Request-Headers");
    res.set_header("Access-Control-Allow-Headers", asked.empty() ? "Content-Type, Accept" : asked);
    res.set_header("Access-Control-Max-Age", "600");
  }

  // Requests the HTTP layer refused before any handler saw them get the envelope too.
  void refuse(const Request& req, Response& res, int status) {
    apply_cors(req, res);
    switch (status) {
      case 413:
        send_error(res, 413, "Requisição muito grande: o limite é de 6 MB.");
        break;
      case 411:
        send_error(res, 411, "Envie o corpo da requisição com Content-Length.");
        break;
      case 431:
        send_error(res, 431, "Cabeçalhos da requisição muito grandes.");
        break;
      case 403:
        send_error(res, 403, "Origem não permitida.");
        break;
      case 400:
        send_error(res, 400, "Requisição malformada.");
        break;
      case 415:
        send_error(res, 415,
                   upload_route(req)
                       ? "Tipo de conteúdo não suportado: envie a imagem como formulário multipart/form-data."
                       : "Tipo de conteúdo não suportado: envie o corpo em JSON (Content-Type: application/json).");
        break;
      case 503:
        send_error(res, 503, "Servidor ocupado no momento. Tente novamente em instantes.");
        res.set_header("Retry-After", "1");
        break;
      default:
        send_error(res, 500, "Erro interno. Tente novamente.");
        break;
    }
  }
};

Server::Server(AppConfig cfg, store::Pool& pool) : impl_(std::make_unique<Impl>(std::move(cfg), pool)) {
  auto& I = *impl_;
  if (I.cfg.public_url.empty()) I.cfg.public_url = "http://" + I.cfg.host + ":" + std::to_string(I.cfg.port);
  while (!I.cfg.public_url.empty() && I.cfg.public_url.back() == '/') I.cfg.public_url.pop_back();
  for (auto& d : route_registry()) {
    I.routes.push_back(compile(d));
    if (d.slow_lane) I.slow_methods.insert(d.method);
  }

  ListenerOptions opts;
  opts.io_threads =
      I.cfg.io_threads > 0 ? I.cfg.io_threads : std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
  opts.workers = std::max(2, I.cfg.threads);
  opts.max_body_bytes = I.cfg.max_body_bytes;
  opts.max_head_bytes = I.cfg.max_head_bytes;
  opts.idle_seconds = I.cfg.idle_seconds;
  opts.head_seconds = I.cfg.head_seconds;
  opts.body_seconds = I.cfg.body_seconds;
  opts.max_connections = I.cfg.max_connections;
  opts.max_connections_per_address = I.cfg.max_connections_per_address;
  opts.max_buffered_body_bytes = I.cfg.max_body_buffer_mb * 1024 * 1024;
  opts.max_queue = I.cfg.max_queue;
  // A thread for each password check that may run at once and one more for the quick refusals
  // (throttled, busy). More threads only let a flood run more of its cheap work beside the
  // requests of those logged in: with a thread for every caller the gate lets wait as well, the
  // list p99 under 64 wrong logins a second from changing addresses was 95x to 126x of alone,
  // against 2x to 29x with these.
  opts.slow_workers = domain::hashes_at_once(I.cfg.max_hashes) + 1;
  opts.max_slow_queue = I.cfg.max_login_queue;
  ListenerCallbacks cb;
  cb.fast = [&I](const Request& req, Response& res) { return I.fast(req, res); };
  cb.check_head = [&I](const Request& req, uint64_t len) { return I.check_head(req, len); };
  cb.slow = [&I](const Request& req) { return I.slow_route(req); };
  cb.handle = [&I](Request& req, Response& res) { I.dispatch(req, res); };
  cb.refuse = [&I](const Request& req, Response& res, int status) { I.refuse(req, res, status); };
  cb.log = [&I](const Request& req, const Response& res) { I.log_line(req, res); };
  I.listener = std::make_unique<Listener>(opts, std::move(cb));
}

Server::~Server() = default;

int Server::bind() {
  auto& I = *impl_;
  I.bound_port = I.listener->bind(I.cfg.host, I.cfg.port);
  if (I.bound_port > 0 && I.cfg.port == 0) {
    // The default public address follows the port actually bound.
    if (I.cfg.public_url == "http://" + I.cfg.host + ":0")
      I.cfg.public_url = "http://" + I.cfg.host + ":" + std::to_string(I.bound_port);
    I.cfg.port = I.bound_port;
  }
  return I.bound_port;
}

void Server::run() {
  auto& I = *impl_;
  if (I.cfg.cache_seconds > 0) I.start_watch();
  if (I.cfg.storage_orphan_seconds > 0 && I.sweep) I.start_sweep();
  I.listener->run();
  I.stop_watch();
  I.stop_sweep();
}
void Server::stop() { impl_->listener->stop(); }
const AppConfig& Server::config() const { return impl_->cfg; }
void Server::set_sweep(std::function<size_t()> sweep) { impl_->sweep = std::move(sweep); }

}  // namespace tw::http
