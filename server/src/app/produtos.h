// Products: list, read, create, change, remove (refused while an order line uses it).
#pragma once

#include "app/caso.h"
#include "domain/catalogo.h"
#include "store/produtos_repo.h"

namespace tw::app::produtos {

using store::produtos::Produto;

store::produtos::Pagina listar(store::Db& db, int64_t empresa, const store::produtos::Filtro& filtro,
                               const store::PageRequest& pagina);
Resultado<Produto> obter(store::Db& db, int64_t empresa, int64_t cod);
Resultado<Produto> criar(store::Db& db, const Ator& ator, const catalogo::Produto& p);
Resultado<Produto> alterar(store::Db& db, const Ator& ator, int64_t cod, const catalogo::Produto& p);
Resultado<Feito> excluir(store::Db& db, const Ator& ator, int64_t cod);

}  // namespace tw::app::produtos
