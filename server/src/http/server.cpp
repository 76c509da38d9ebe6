#include "http/server.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <mutex>

#include "domain/auth.h"
#include "domain/clock.h"
#include "domain/permissions.h"
#include "http/api.h"
#include "http/session_cookies.h"

namespace tw::http {

namespace {

thread_local std::chrono::steady_clock::time_point t_request_start;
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
  const domain::RouteRule* rule;
};

std::vector<std::string> split_path(std::string_view path) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < path.size()) {
    if (path[i] == '/') { ++i; continue; }
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    out.emplace_back(path.substr(i, j - i));
    i = j;
  }
  return out;
}

CompiledRoute compile(const RouteDef& d) {
  CompiledRoute r{d.method, d.pattern, {}, 0, d.handler, domain::find_rule(d.method, d.pattern)};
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

std::string cookie_value(const Ctx& ctx, const std::string& name) {
  size_t n = ctx.req.get_header_value_count("Cookie");
  for (size_t k = 0; k < n; ++k) {
    std::string header = ctx.req.get_header_value("Cookie", k);
    size_t i = 0;
    while (i < header.size()) {
      size_t end = header.find(';', i);
      if (end == std::string::npos) end = header.size();
      std::string part = trim(std::string_view(header).substr(i, end - i));
      auto eq = part.find('=');
      if (eq != std::string::npos && part.substr(0, eq) == name) return part.substr(eq + 1);
      i = end + 1;
    }
  }
  return {};
}

bool reached_over_https(const Ctx& ctx) {
  if (ctx.cfg.public_url.rfind("https://", 0) == 0) return true;
  return ctx.cfg.trust_proxy && ctx.req.get_header_value("X-Forwarded-Proto") == "https";
}

std::string client_address(const Ctx& ctx) {
  if (ctx.cfg.trust_proxy) {
    std::string fwd = ctx.req.get_header_value("X-Forwarded-For");
    if (!fwd.empty()) return trim(fwd.substr(0, fwd.find(',')));
  }
  return ctx.req.remote_addr;
}

void set_cookie(Ctx& ctx, const std::string& name, const std::string& value, int max_age) {
  std::string c = name + "=" + value + "; Path=/; HttpOnly; SameSite=Lax; Max-Age=" + std::to_string(max_age);
  if (reached_over_https(ctx)) c += "; Secure";
  ctx.res.headers.emplace("Set-Cookie", c);
}

std::vector<std::string> unmapped_routes() {
  std::vector<std::string> out;
  for (auto& d : route_registry())
    if (!domain::find_rule(d.method, d.pattern)) out.push_back(d.method + " " + d.pattern);
  return out;
}

struct Server::Impl {
  AppConfig cfg;
  store::Pool& pool;
  httplib::Server svr;
  std::vector<CompiledRoute> routes;
  int bound_port = -1;

  Impl(AppConfig c, store::Pool& p) : cfg(std::move(c)), pool(p) {}

  bool origin_allowed(const std::string& origin) const {
    for (auto& o : cfg.allowed_origins)
      if (o == origin) return true;
    return false;
  }

  void apply_cors(const httplib::Request& req, httplib::Response& res) const {
    std::string origin = req.get_header_value("Origin");
    if (!res.has_header("Vary")) res.set_header("Vary", "Origin");
    if (origin.empty() || !origin_allowed(origin) || res.has_header("Access-Control-Allow-Origin")) return;
    res.set_header("Access-Control-Allow-Origin", origin);
    res.set_header("Access-Control-Allow-Credentials", "true");
  }

  static void send_error(httplib::Response& res, int status, const std::string& msg) {
    res.status = status;
    res.set_content(envelope(false, nullptr, msg).dump(-1, ' ', false, json::error_handler_t::replace),
                    "application/json; charset=utf-8");
  }

  void log_line(const httplib::Request& req, const httplib::Response& res) const {
    if (cfg.quiet) return;
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t_request_start).count();
    // Path only: the query string may carry search text; cookies and bodies are never logged.
    std::string path = req.path.size() > 200 ? req.path.substr(0, 200) + "..." : req.path;
    for (auto& c : path)
      if (static_cast<unsigned char>(c) < 0x20) c = '?';
    std::lock_guard lock(g_log_mu);
    std::fprintf(stdout, "%s %s %s %d %.1fms\n", domain::now_iso().c_str(), req.method.c_str(), path.c_str(),
                 res.status, ms);
    std::fflush(stdout);
  }

  void dispatch(const httplib::Request& req, httplib::Response& res) {
    apply_cors(req, res);
    auto parts = split_path(req.path);
    const CompiledRoute* best = nullptr;
    std::vector<std::pair<std::string, std::string>> best_params;
    bool path_known = false;
    for (auto& r : routes) {
      if (r.segments.size() != parts.size()) continue;
      std::vector<std::pair<std::string, std::string>> params;
      bool match = true;
      for (size_t i = 0; i < parts.size() && match; ++i) {
        if (r.segments[i].literal) match = r.segments[i].text == parts[i];
        else params.emplace_back(r.segments[i].text, parts[i]);
      }
      if (!match) continue;
      path_known = true;
      if (r.method != req.method) continue;
      if (!best || r.literal_mask > best->literal_mask) {
        best = &r;
        best_params = std::move(params);
      }
    }
    if (!best) {
      if (path_known) return send_error(res, 405, "Método não permitido para este endereço.");
      return send_error(res, 404, "Recurso não encontrado.");
    }

    Ctx ctx(req, res, cfg, pool);
    ctx.path_params = std::move(best_params);
    try {
      if (!best->rule) throw std::logic_error("rota sem regra de permissão: " + best->pattern);
      if (best->rule->access != domain::RouteAccess::Public) {
        auto user = domain::find_session(ctx.db(), cookie_value(ctx, kSessionCookie));
        if (!user) throw ApiError(401, "Sessão expirada ou inexistente. Faça login novamente.");
        ctx.empresa_id = user->empresa_id;
        ctx.user_id = user->user_id;
        ctx.user_name = user->nome;
        ctx.username = user->username;
        for (auto& row : ctx.db().query("SELECT cod_pagina, flg_acesso FROM permissoes WHERE usuario_id = ?",
                                        {ctx.user_id})) {
          std::string f = row.str("flg_acesso");
          ctx.flags[static_cast<int>(row.i64("cod_pagina"))] = f.empty() ? 'N' : f[0];
        }
        switch (domain::decide(*best->rule, ctx.flags)) {
          case domain::Decision::Allow: break;
          case domain::Decision::AllowConditional: ctx.conditional_grant = true; break;
          case domain::Decision::Deny:
            throw ApiError(403, req.method == "GET" ? "Você não tem permissão para visualizar este recurso."
                                                   : "Você não tem permissão para realizar esta operação.");
        }
      }
      best->handler(ctx);
      if (res.status < 0) res.status = 200;
    } catch (const ApiError& e) {
      send_error(res, e.status, e.what());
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
    } catch (const std::exception& e) {
      std::fprintf(stderr, "erro interno em %s %s: %s\n", req.method.c_str(), best->pattern.c_str(), e.what());
      send_error(res, 500, "Erro interno. Tente novamente.");
    }
  }

  void preflight(const httplib::Request& req, httplib::Response& res) {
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
};

Server::Server(AppConfig cfg, store::Pool& pool) : impl_(std::make_unique<Impl>(std::move(cfg), pool)) {
  auto& I = *impl_;
  if (I.cfg.public_url.empty()) I.cfg.public_url = "http://" + I.cfg.host + ":" + std::to_string(I.cfg.port);
  while (!I.cfg.public_url.empty() && I.cfg.public_url.back() == '/') I.cfg.public_url.pop_back();
  for (auto& d : route_registry()) I.routes.push_back(compile(d));

  size_t threads = static_cast<size_t>(std::max(2, I.cfg.threads));
  I.svr.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  I.svr.set_payload_max_length(I.cfg.max_body_bytes);
  I.svr.set_keep_alive_max_count(1000);
  I.svr.set_tcp_nodelay(true);
  I.svr.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
    t_request_start = std::chrono::steady_clock::now();
    return httplib::Server::HandlerResponse::Unhandled;
  });
  auto h = [&I](const httplib::Request& req, httplib::Response& res) { I.dispatch(req, res); };
  I.svr.Get(".*", h);
  I.svr.Post(".*", h);
  I.svr.Put(".*", h);
  I.svr.Patch(".*", h);
  I.svr.Delete(".*", h);
  I.svr.Options(".*", [&I](const httplib::Request& req, httplib::Response& res) { I.preflight(req, res); });
  // Failures raised by the HTTP layer itself (oversize body, malformed request) get the envelope too.
  I.svr.set_error_handler([&I](const httplib::Request& req, httplib::Response& res) {
    I.apply_cors(req, res);
    if (!res.body.empty()) return;
    switch (res.status) {
      case 413: Impl::send_error(res, 413, "Requisição muito grande: o limite é de 6 MB."); break;
      case 404: Impl::send_error(res, 404, "Recurso não encontrado."); break;
      case 400: Impl::send_error(res, 400, "Requisição malformada."); break;
      default: Impl::send_error(res, res.status, "Requisição não atendida."); break;
    }
  });
  I.svr.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    Impl::send_error(res, 500, "Erro interno. Tente novamente.");
  });
  I.svr.set_logger([&I](const httplib::Request& req, const httplib::Response& res) { I.log_line(req, res); });
}

namespace {
// Debian's cpp-httplib is a shared library built with a listen backlog of 5, so a burst of clients
// (a shop opening, a benchmark) gets connections refused. The bound socket is private to the
// library; find it among our descriptors by its port and raise the backlog (Linux allows listen()
// again on a listening socket).
void widen_listen_backlog(int port) {
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return;
  while (dirent* e = readdir(dir)) {
    char* end = nullptr;
    long fd = std::strtol(e->d_name, &end, 10);
    if (end == e->d_name || *end != '\0' || fd == dirfd(dir)) continue;
    int accepting = 0;
    socklen_t len = sizeof accepting;
    if (getsockopt(int(fd), SOL_SOCKET, SO_ACCEPTCONN, &accepting, &len) != 0 || !accepting) continue;
    sockaddr_storage addr{};
    socklen_t alen = sizeof addr;
    if (getsockname(int(fd), reinterpret_cast<sockaddr*>(&addr), &alen) != 0) continue;
    int bound = addr.ss_family == AF_INET    ? ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port)
                : addr.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port)
                                             : -1;
    if (bound == port) ::listen(int(fd), SOMAXCONN);
  }
  closedir(dir);
}
}  // namespace

Server::~Server() = default;

int Server::bind() {
  auto& I = *impl_;
  if (I.cfg.port == 0) {
    I.bound_port = I.svr.bind_to_any_port(I.cfg.host);
  } else {
    I.bound_port = I.svr.bind_to_port(I.cfg.host, I.cfg.port) ? I.cfg.port : -1;
  }
  if (I.bound_port > 0 && I.cfg.port == 0) {
    // The default public address follows the port actually bound.
    if (I.cfg.public_url == "http://" + I.cfg.host + ":0")
      I.cfg.public_url = "http://" + I.cfg.host + ":" + std::to_string(I.bound_port);
    I.cfg.port = I.bound_port;
  }
  if (I.bound_port > 0) widen_listen_backlog(I.bound_port);
  return I.bound_port;
}

void Server::run() { impl_->svr.listen_after_bind(); }
void Server::stop() { impl_->svr.stop(); }
const AppConfig& Server::config() const { return impl_->cfg; }

}  // namespace tw::http
