/*
 * Runs the product operations of one company over the repository and turns absent rows into a 404.
 * Creating and changing write first and then read the record back through obter, so the caller
 * gets what the database holds. Removal keeps its checks and the delete in one transaction.
 */
#include "app/produtos.h"

#include "domain/clock.h"

namespace tw::app::produtos {

namespace repo = store::produtos;

namespace {
Recusa nao_encontrado() { return {404, "Produto não encontrado."}; }
}  // namespace

repo::Pagina listar(store::Db& db, int64_t empresa, const repo::Filtro& filtro, const store::PageRequest& pagina) {
  return repo::list(db, empresa, filtro, pagina);
}

Resultado<Produto> obter(store::Db& db, int64_t empresa, int64_t cod) {
  if (auto p = repo::find(db, empresa, cod)) return *p;
  return nao_encontrado();
}

Resultado<Produto> criar(store::Db& db, const Ator& ator, const catalogo::Produto& p) {
  int64_t cod = repo::insert(db, ator.empresa_id, p, domain::now_iso(), ator.nome);
  return obter(db, ator.empresa_id, cod);
}

Resultado<Produto> alterar(store::Db& db, const Ator& ator, int64_t cod, const catalogo::Produto& p) {
  // Zero rows updated stands for a product the company does not have, so no lookup comes first.
  if (repo::update(db, ator.empresa_id, cod, p, domain::now_iso(), ator.nome) == 0) return nao_encontrado();
  return obter(db, ator.empresa_id, cod);
}

Resultado<Feito> excluir(store::Db& db, const Ator& ator, int64_t cod) {
  return em_transacao(db, [&]() -> Resultado<Feito> {
    // Goes before the order check, which takes no company id and so must run on a product known to
    // be this company's.
    if (!repo::exists(db, ator.empresa_id, cod)) return nao_encontrado();
    if (repo::used_in_orders(db, cod))
      return Recusa{409,
                    "Este produto já foi usado em pedidos e não pode ser excluído. "
                    "Para ocultá-lo, marque-o como Inativo."};
    repo::remove(db, ator.empresa_id, cod);
    return Feito{};
  });
}

}  // namespace tw::app::produtos
