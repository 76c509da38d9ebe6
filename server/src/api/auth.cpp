// /api/Auth/v1: login, validate, refresh, logout. The session secret lives only in HttpOnly cookies.
#include "app/auth.h"
#include "domain/auth.h"
#include "domain/login_guard.h"
#include "domain/prioridade.h"
#include "http/api.h"
#include "http/server.h"
#include "http/session_cookies.h"

using namespace tw::http;
namespace domain = tw::domain;

namespace {

const char* kBadCredentials = "Usuário ou senha incorretos. Verifique suas credenciais e tente novamente.";

std::string wait_text(int seconds) {
  if (seconds >= 120) return std::to_string((seconds + 59) / 60) + " minutos";
  return std::to_string(seconds) + (seconds == 1 ? " segundo" : " segundos");
}

// The login answer's ModuloAcesso list: every page of the catalogue, grouped by module, with the
// user's flag.
json modules_json(const std::vector<tw::app::permissoes::PaginaAcesso>& paginas) {
  json modules = json::array();
  for (auto& a : paginas) {
    auto& p = *a.pagina;
    if (modules.empty() || modules.back()["codModulo"] != p.cod_modulo)
      modules.push_back({{"codModulo", p.cod_modulo}, {"desModulo", p.des_modulo}, {"lstPaginas", json::array()}});
    modules.back()["lstPaginas"].push_back({{"codPagina", p.cod_pagina},
                                            {"codModulo", p.cod_modulo},
                                            {"controllerPagina", p.controller},
                                            {"desPagina", p.des_pagina},
                                            {"flgAcesso", a.flag}});
  }
  return modules;
}

void set_session(Ctx& c, const domain::NewSession& s) {
  set_cookie(c, kSessionCookie, s.session_token, c.cfg.session_ttl_seconds);
  set_cookie(c, kRefreshCookie, s.refresh_token, c.cfg.refresh_ttl_seconds);
}

void login(Ctx& c) {
  json body = c.body_object();
  Body b(body);
  std::string codigo = b.text("codigoEmpresa", "Código da Empresa", 30);
  std::string username = b.text("username", "Usuário", 100);
  auto it = body.find("password");
  if (it == body.end() || !it->is_string() || it->get<std::string>().empty())
    bad_request("O campo \"Senha\" é obrigatório.");
  std::string password = it->get<std::string>();
  if (password.size() > 200) bad_request("Senha muito longa.");

  // Checked before anything costly; the attempt counts as a failure from here on.
  std::string address = client_address(c);
  std::string user_key = domain::login_user_key(codigo, username);
  auto& guard = domain::login_guard();
  // From an address with no failure remembered: served before the rest, so a flood of wrong
  // logins from other addresses never answers a real user "busy".
  const bool first = guard.clean(address);
  if (int wait = guard.begin(user_key, address)) {
    c.res.set_header("Retry-After", std::to_string(wait));
    throw ApiError(429, "Muitas tentativas de login sem sucesso. Aguarde " + wait_text(wait) + " e tente novamente.");
  }

  // Unknown company or user costs the same hash as a wrong password.
  static const std::string dummy = domain::hash_password("tidewell-dummy-password");
  std::optional<tw::store::usuarios::Credencial> user;
  bool ok;
  {
    // The turn is taken before the user is read: a flood past the gate is refused without a
    // database connection, which the requests of those logged in need.
    auto slot = domain::hash_gate(c.cfg.max_hashes).enter(std::chrono::seconds(5), first);
    if (!slot) {
      guard.abandoned(user_key, address);
      c.res.set_header("Retry-After", "1");
      throw ApiError(503, "Servidor ocupado verificando outros acessos. Tente novamente em instantes.");
    }
    user = tw::app::auth::credencial(c.db(), codigo, username);
    c.release_db();  // not held through the hash
    std::optional<domain::HashUrgency> urgency;
    if (first) urgency.emplace();  // a real user's check gets its share of a busy machine
    ok = domain::verify_password(user ? user->senha_hash : dummy, password) && user;
  }
  if (!ok) {
    guard.failed(user_key, address);
    throw ApiError(401, kBadCredentials);
  }
  guard.succeeded(user_key, address);
  auto e = take(tw::app::auth::entrar(c.db(), *user, c.cfg.session_ttl_seconds, c.cfg.refresh_ttl_seconds));
  json answer{{"idUsuario", e.usuario.id},
              {"nome", e.usuario.nome},
              {"username", e.usuario.username},
              {"email", e.usuario.email},
              {"lstModulos", modules_json(e.paginas)}};
  set_session(c, e.sessao);
  c.raw(200, answer);
}

void validate(Ctx& c) { c.ok(json{{"idUsuario", c.user_id}, {"username", c.username}}, "Sessão válida."); }

void refresh(Ctx& c) {
  set_session(c, take(tw::app::auth::renovar(c.db(), cookie_value(c, kRefreshCookie), c.cfg.session_ttl_seconds,
                                             c.cfg.refresh_ttl_seconds)));
  // A marker only: the renewed secret travels in the HttpOnly cookie.
  c.raw(200, json{{"accessToken", "sessao-renovada"}});
}

void logout(Ctx& c) {
  tw::app::auth::sair(c.db(), cookie_value(c, kSessionCookie), cookie_value(c, kRefreshCookie));
  set_cookie(c, kSessionCookie, "", 0);
  set_cookie(c, kRefreshCookie, "", 0);
  c.message("Logout realizado com sucesso.");
}

}  // namespace

using namespace tw::domain::acesso;
static Routes routes{{
    {"POST", "/api/Auth/v1/login", publica(), login, !kCacheable, !kMultipart, kSlowLane},
    {"GET", "/api/Auth/v1/validate", sessao(), validate},
    {"POST", "/api/Auth/v1/refresh", publica(), refresh},
    {"POST", "/api/Auth/v1/logout", publica(), logout},
}};
