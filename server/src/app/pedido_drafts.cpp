/*
 * Keeps order drafts through the repository, passing the acting user's company and id with each
 * call, and answers 404 when no draft matches.
 */
#include "app/pedido_drafts.h"

#include "domain/clock.h"

namespace tw::app::pedido_drafts {

namespace repo = store::pedido_drafts;

namespace {
Recusa nao_encontrado() { return {404, "Rascunho não encontrado."}; }
}  // namespace

Draft criar(store::Db& db, const Ator& ator, const std::string& payload) {
  auto agora = domain::now_iso();
  // The same clock reading goes to the insert and to both times of the returned draft.
  int64_t id = repo::insert(db, ator.empresa_id, ator.user_id, payload, agora);
  return {id, payload, agora, agora};
}

Resultado<Draft> obter(store::Db& db, const Ator& ator, int64_t id) {
  if (auto d = repo::find(db, ator.empresa_id, ator.user_id, id)) return *d;
  return nao_encontrado();
}

Resultado<Draft> alterar(store::Db& db, const Ator& ator, int64_t id, const std::string& payload) {
  auto agora = domain::now_iso();
  if (repo::update(db, ator.empresa_id, ator.user_id, id, payload, agora) == 0) return nao_encontrado();
  // Read back only for created_at; a draft gone by now is a 404 too.
  auto d = repo::find(db, ator.empresa_id, ator.user_id, id);
  if (!d) return nao_encontrado();
  return Draft{id, payload, d->created_at, agora};
}

Resultado<Feito> excluir(store::Db& db, const Ator& ator, int64_t id) {
  // Zero rows removed means 404, so repeating a delete is refused.
  if (repo::remove(db, ator.empresa_id, ator.user_id, id) == 0) return nao_encontrado();
  return Feito{};
}

}  // namespace tw::app::pedido_drafts
