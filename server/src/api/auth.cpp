// /api/Auth/v1: login, validate, refresh, logout. The session secret lives only in HttpOnly cookies.
#include "domain/auth.h"
#include "domain/login_guard.h"
#include "domain/usuarios.h"
#include "http/api.h"
#include "http/server.h"
#include "http/session_cookies.h"
#include "store/company_data.h"

using namespace tw::http;
namespace domain = tw::domain;

namespace {

const char* kBadCredentials = "Usuário ou senha incorretos. Verifique suas credenciais e tente novamente.";

std::string wait_text(int seconds) {
  if (seconds >= 120) return std::to_string((seconds + 59) / 60) + " minutos";
  return std::to_string(seconds) + (seconds == 1 ? " segundo" : " segundos");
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
  if (int wait = guard.begin(user_key, address)) {
    c.res.set_header("Retry-After", std::to_string(wait));
    throw ApiError(429, "Muitas tentativas de login sem sucesso. Aguarde " + wait_text(wait) + " e tente novamente.");
  }

  std::optional<tw::store::Row> user;
  {
    auto& db = c.db();
    if (auto empresa = tw::store::find_company(db, codigo))
      user = db.one("SELECT id, empresa_id, senha_hash, is_active FROM usuarios WHERE empresa_id = ? AND username_key = ?",
                    {*empresa, domain::username_key(username)});
  }
  c.release_db();  // not held through the hash

  // Unknown company or user costs the same hash as a wrong password.
  static const std::string dummy = domain::hash_password("tidewell-dummy-password");
  bool ok;
  {
    auto slot = domain::hash_gate(c.cfg.max_hashes).enter();
    if (!slot) {
      guard.abandoned(user_key, address);
      c.res.set_header("Retry-After", "1");
      throw ApiError(503, "Servidor ocupado verificando outros acessos. Tente novamente em instantes.");
    }
    ok = domain::verify_password(user ? user->str("senha_hash") : dummy, password) && user;
  }
  if (!ok) {
    guard.failed(user_key, address);
    throw ApiError(401, kBadCredentials);
  }
  guard.succeeded(user_key, address);
  if (user->str("is_active") != "Y") throw ApiError(403, "Usuário inativo. Procure o administrador do sistema.");

  auto& db = c.db();
  int64_t uid = user->i64("id"), eid = user->i64("empresa_id");
  auto s = domain::create_session(db, eid, uid, c.cfg.session_ttl_seconds, c.cfg.refresh_ttl_seconds);
  auto rec = domain::load_user(db, eid, uid);
  json answer{{"idUsuario", uid},
              {"nome", rec->str("nome")},
              {"username", rec->str("username")},
              {"email", rec->str("email")},
              {"lstModulos", domain::modules_json(db, uid)}};
  set_session(c, s);
  c.raw(200, answer);
}

void validate(Ctx& c) {
  c.ok(json{{"idUsuario", c.user_id}, {"username", c.username}}, "Sessão válida.");
}

void refresh(Ctx& c) {
  auto r = domain::refresh_session(c.db(), cookie_value(c, kRefreshCookie), c.cfg.session_ttl_seconds,
                                   c.cfg.refresh_ttl_seconds);
  if (!r) throw ApiError(401, "Sessão expirada. Faça login novamente.");
  set_session(c, r->second);
  // A marker only: the renewed secret travels in the HttpOnly cookie.
  c.raw(200, json{{"accessToken", "sessao-renovada"}});
}

void logout(Ctx& c) {
  domain::end_session(c.db(), cookie_value(c, kSessionCookie), cookie_value(c, kRefreshCookie));
  set_cookie(c, kSessionCookie, "", 0);
  set_cookie(c, kRefreshCookie, "", 0);
  c.message("Logout realizado com sucesso.");
}

}  // namespace

static Routes routes{{
    {"POST", "/api/Auth/v1/login", login},
    {"GET", "/api/Auth/v1/validate", validate},
    {"POST", "/api/Auth/v1/refresh", refresh},
    {"POST", "/api/Auth/v1/logout", logout},
}};
