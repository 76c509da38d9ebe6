// Login, session renewal and logout, as far as the store is concerned. The throttling of failed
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

// New secrets for a valid refresh secret (401 otherwise).
Resultado<domain::NewSession> renovar(store::Db& db, const std::string& refresh_token, int session_ttl,
                                      int refresh_ttl);
void sair(store::Db& db, const std::string& session_token, const std::string& refresh_token);

}  // namespace tw::app::auth
