// Login, session renewal and logout, as far as the store is concerned; the housekeeping of
// sessions and the password reset from the command line. The throttling of failed
// logins and the turn at the password hash stay with the transport (they answer 429/503 and hold
// no connection).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/caso.h"
#include "app/permissoes.h"
#include "domain/auth.h"
#include "store/usuarios_repo.h"

namespace tw::app::auth {

// The login's stored credential; nullopt for an unknown company or login.
std::optional<store::usuarios::Credencial> credencial(store::Db& db, const std::string& codigo_empresa,
                                                      const std::string& username);

struct Entrada {
  store::usuarios::Usuario usuario;
  std::vector<permissoes::PaginaAcesso> paginas;
  domain::NewSession sessao;
};
// After the password matched: an inactive user is refused (403); otherwise a new session.
Resultado<Entrada> entrar(store::Db& db, const store::usuarios::Credencial& credencial, int session_ttl,
                          int refresh_ttl);

// A new session (a chain of its own) for the user; ttl in seconds.
domain::NewSession criar_sessao(store::Db& db, int64_t empresa, int64_t usuario, int session_ttl, int refresh_ttl);

// New secrets for a valid refresh secret whose user is still active (401 otherwise). The rotated
// secret answers the same successor for domain::kRefreshGraceSeconds; presented after that, it
// ends every session of its chain.
Resultado<domain::NewSession> renovar(store::Db& db, const std::string& refresh_token, int session_ttl,
                                      int refresh_ttl);
void sair(store::Db& db, const std::string& session_token, const std::string& refresh_token);

// Deletes sessions whose refresh secret expired, and the sealed successors past the grace window.
void limpar_sessoes(store::Db& db);

// Sets the password of a company's user (by login name) and ends all of that user's sessions.
// False when the company has no such user.
bool redefinir_senha(store::Db& db, int64_t empresa, const std::string& username, const std::string& senha);

}  // namespace tw::app::auth
