/*
 * Builds a user's access list by laying the stored flags over the page catalogue, and writes
 * changed flags back. A read passes the permission check and then the company check before the
 * catalogue is walked. A write expects rows that already went through ler_mudanca, because gravar
 * itself checks just that the user belongs to the company.
 */
#include "app/permissoes.h"

#include "domain/clock.h"

namespace tw::app::permissoes {

namespace repo = store::usuarios;

std::vector<PaginaAcesso> paginas_do_usuario(store::Db& db, int64_t user_id) {
  auto flags = repo::flags(db, user_id);
  std::vector<PaginaAcesso> out;
  for (auto& p : domain::page_catalogue()) {
    PaginaAcesso a{&p, "N", std::nullopt};
    // A page without a row keeps "N" and an empty gravada; a stored row whose page left the
    // catalogue does not appear.
    if (auto it = flags.find(p.cod_pagina); it != flags.end()) {
      a.flag = it->second.flag;
      a.gravada = it->second;
    }
    out.push_back(std::move(a));
  }
  return out;
}

Resultado<std::vector<PaginaAcesso>> consultar(store::Db& db, const Ator& ator, int64_t user_id, bool pode_ver_outros) {
  // Anyone may read their own permissions (the client's permission sync); others need the pages.
  if (user_id != ator.user_id && !pode_ver_outros)
    return Recusa{403, "Você não tem permissão para visualizar as permissões de outro usuário."};
  // Looked up after the 403, so a caller without view access gets the same answer whether or not
  // the id exists.
  if (!repo::find(db, ator.empresa_id, user_id)) return Recusa{404, "Usuário não encontrado."};
  return paginas_do_usuario(db, user_id);
}

Resultado<std::pair<int64_t, std::string>> ler_mudanca(int64_t cod, const std::string& flag) {
  if (!domain::find_page(static_cast<int>(cod))) return Recusa{400, "Página inexistente: " + std::to_string(cod) + "."};
  std::string f = flag.empty() ? "N" : flag;
  if (f != "E" && f != "Q" && f != "N") return Recusa{400, "Nível de acesso inválido: use E, Q ou N."};
  return std::pair{cod, f};
}

Resultado<Feito> gravar(store::Db& db, const Ator& ator, int64_t user_id, const Mudancas& mudancas) {
  if (!repo::find(db, ator.empresa_id, user_id)) return Recusa{404, "Usuário não encontrado."};
  // Taken once, so the rows of one change share the same moment.
  const std::string agora = domain::now_iso();
  return em_transacao(db, [&]() -> Resultado<Feito> {
    for (auto& [cod, flag] : mudancas) repo::upsert_flag(db, ator.empresa_id, user_id, cod, flag, agora, ator.nome);
    return Feito{};
  });
}

}  // namespace tw::app::permissoes
