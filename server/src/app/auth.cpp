#include "app/auth.h"

#include "domain/usuarios.h"
#include "store/company_data.h"

namespace tw::app::auth {

std::optional<store::usuarios::Credencial> credencial(store::Db& db, const std::string& codigo_empresa,
                                                      const std::string& username) {
  auto empresa = store::find_company(db, codigo_empresa);
  if (!empresa) return std::nullopt;
  return store::usuarios::credential(db, *empresa, domain::username_key(username));
}

Resultado<Entrada> entrar(store::Db& db, const store::usuarios::Credencial& c, int session_ttl, int refresh_ttl) {
  if (c.is_active != "Y") return Recusa{403, "Usuário inativo. Procure o administrador do sistema."};
  auto usuario = store::usuarios::find(db, c.empresa_id, c.id);
  if (!usuario) return Recusa{401, "Usuário ou senha incorretos. Verifique suas credenciais e tente novamente."};
  auto sessao = domain::create_session(db, c.empresa_id, c.id, session_ttl, refresh_ttl);
  return Entrada{*usuario, permissoes::paginas_do_usuario(db, c.id), sessao};
}

Resultado<domain::NewSession> renovar(store::Db& db, const std::string& refresh_token, int session_ttl,
                                      int refresh_ttl) {
  auto r = domain::refresh_session(db, refresh_token, session_ttl, refresh_ttl);
  if (!r) return Recusa{401, "Sessão expirada. Faça login novamente."};
  return r->second;
}

void sair(store::Db& db, const std::string& session_token, const std::string& refresh_token) {
  domain::end_session(db, session_token, refresh_token);
}

}  // namespace tw::app::auth
