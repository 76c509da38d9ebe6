/*
 * Opens, renews and ends sessions, each held by a pair of random secrets whose hashes go into the
 * session row while the plain pair goes back to the caller. At login, credencial comes first, the
 * caller checks the password, and entrar then opens the session. A renewal adds a row under the
 * same cadeia and marks the old one replaced, so that a secret replayed late can end them all.
 */
#include "app/auth.h"

#include <chrono>

#include "domain/clock.h"
#include "domain/usuarios.h"
#include "store/company_data.h"
#include "store/sessoes_repo.h"

namespace tw::app::auth {

namespace sessoes = store::sessoes;

namespace {

int64_t agora_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

domain::NewSession inserir_sessao(store::Db& db, int64_t empresa, int64_t usuario, int session_ttl, int refresh_ttl,
                                  const std::string& cadeia) {
  domain::NewSession s{domain::random_token(), domain::random_token()};
  int64_t agora = domain::now_epoch();
  // Both expiries are epoch seconds: at 1000, with session_ttl 900 and refresh_ttl 5000, the
  // session expires at 1900 and can be renewed until just before 6000.
  sessoes::insert(db, {empresa, usuario, domain::token_hash(s.session_token), domain::token_hash(s.refresh_token),
                       agora + session_ttl, agora + refresh_ttl, domain::now_iso(), cadeia});
  return s;
}

}  // namespace

std::optional<store::usuarios::Credencial> credencial(store::Db& db, const std::string& codigo_empresa,
                                                      const std::string& username) {
  auto empresa = store::find_company(db, codigo_empresa);
  // An unknown company gives the same answer as an unknown login, so the caller cannot tell which
  // one was wrong.
  if (!empresa) return std::nullopt;
  return store::usuarios::credential(db, *empresa, domain::username_key(username));
}

domain::NewSession criar_sessao(store::Db& db, int64_t empresa, int64_t usuario, int session_ttl, int refresh_ttl) {
  return inserir_sessao(db, empresa, usuario, session_ttl, refresh_ttl, domain::random_token(12));
}

Resultado<Entrada> entrar(store::Db& db, const store::usuarios::Credencial& c, int session_ttl, int refresh_ttl) {
  if (c.is_active != "Y") return Recusa{403, "Usuário inativo. Procure o administrador do sistema."};
  auto usuario = store::usuarios::find(db, c.empresa_id, c.id);
  if (!usuario) return Recusa{401, "Usuário ou senha incorretos. Verifique suas credenciais e tente novamente."};
  auto sessao = criar_sessao(db, c.empresa_id, c.id, session_ttl, refresh_ttl);
  return Entrada{*usuario, permissoes::paginas_do_usuario(db, c.id), sessao};
}

Resultado<domain::NewSession> renovar(store::Db& db, const std::string& refresh_token, int session_ttl,
                                      int refresh_ttl) {
  const Recusa expirada{401, "Sessão expirada. Faça login novamente."};
  if (refresh_token.empty()) return expirada;
  // Failures return nullopt instead of going through em_transacao, where a refusal would roll back
  // the delete_chain below; here the deletion commits although the caller gets a 401.
  auto nova = db.transaction([&]() -> std::optional<domain::NewSession> {
    auto row = sessoes::lock_by_refresh(db, domain::token_hash(refresh_token));
    if (!row || row->refresh_expires_at <= domain::now_epoch()) return std::nullopt;
    auto u = sessoes::active_user(db, row->usuario_id);
    if (!u) return std::nullopt;
    if (!row->substituida_ms) {
      domain::NewSession next = inserir_sessao(db, u->empresa_id, u->user_id, session_ttl, refresh_ttl, row->cadeia);
      // The successor is sealed with the old plain secret, of which the row has only the hash, so
      // opening it takes a caller who still presents that secret.
      sessoes::mark_replaced(db, row->id, agora_ms(), domain::seal_successor(refresh_token, next));
      return next;
    }
    // Rotated already: within the grace window a request that raced the rotation gets the same
    // successor; later, the secret was replayed by someone else, and the whole chain ends.
    if (agora_ms() - *row->substituida_ms <= domain::kRefreshGraceSeconds * 1000 && row->sucessor) {
      // The successor may have been ended since, for instance by a logout; the renewal then fails,
      // but the rest of the chain is left alone.
      if (auto next = domain::open_successor(refresh_token, *row->sucessor);
          next && sessoes::exists(db, domain::token_hash(next->session_token)))
        return *next;
      return std::nullopt;
    }
    sessoes::delete_chain(db, row->cadeia);
    return std::nullopt;
  });
  if (!nova) return expirada;
  return *nova;
}

void sair(store::Db& db, const std::string& session_token, const std::string& refresh_token) {
  if (!session_token.empty()) sessoes::delete_by_token(db, domain::token_hash(session_token));
  if (!refresh_token.empty()) sessoes::delete_by_refresh(db, domain::token_hash(refresh_token));
}

void limpar_sessoes(store::Db& db) {
  // Two units meet here: the refresh expiry is compared in seconds, the moment of replacement in
  // milliseconds.
  sessoes::purge(db, domain::now_epoch(), agora_ms() - domain::kRefreshGraceSeconds * 1000);
}

// The password is hashed before the transaction: the hash must never hold the writer.
bool redefinir_senha(store::Db& db, int64_t empresa, const std::string& username, const std::string& senha) {
  const std::string hash = domain::hash_password(senha);
  return db.transaction([&] {
    auto c = store::usuarios::credential(db, empresa, domain::username_key(username));
    if (!c) return false;
    store::usuarios::reset_password_hash(db, c->id, hash, domain::now_iso(), "tidewell-server");
    // Done in the same transaction as the new hash, so the new password is never committed with
    // the old sessions still in place.
    sessoes::delete_of_user(db, c->id);
    return true;
  });
}

}  // namespace tw::app::auth
