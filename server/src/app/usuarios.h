// Users of the caller's company: list, read, create, change, remove; the caller's own record.
#pragma once

#include <optional>
#include <string>

#include "app/caso.h"
#include "store/usuarios_repo.h"

namespace tw::app::usuarios {

using store::usuarios::Usuario;

store::usuarios::Pagina listar(store::Db& db, int64_t empresa, const store::usuarios::Filtro& filtro,
                               const store::PageRequest& pagina);
Resultado<Usuario> obter(store::Db& db, int64_t empresa, int64_t id);

struct Novo {
  std::string nome, email, username, senha;
  bool ativo = true;
};
Resultado<Usuario> criar(store::Db& db, const Ator& ator, const Novo& novo);

// The fields sent; the others stay. `proprio`: the caller's own record (/me), where login and
// state cannot change.
struct Alteracao {
  std::optional<std::string> nome, email, username, ativo, senha;
};
// `sessao_em_uso`: the caller's session, kept when the caller changes their own password.
Resultado<Feito> alterar(store::Db& db, const Ator& ator, int64_t id, const Alteracao& alteracao, bool proprio,
                         const std::string& sessao_em_uso);

Resultado<Feito> excluir(store::Db& db, const Ator& ator, int64_t id);

}  // namespace tw::app::usuarios
