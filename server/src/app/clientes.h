// Customers: list, search, read (with addresses and price tables), create, change, remove
// (refused while orders, payments or a balance hold on to the customer).
#pragma once

#include <vector>

#include "app/caso.h"
#include "domain/catalogo.h"
#include "store/clientes_repo.h"

namespace tw::app::clientes {

struct Completo {
  store::clientes::Cliente cliente;
  std::vector<store::clientes::Endereco> enderecos;
  std::vector<store::clientes::Vinculo> tabelas;
};

store::clientes::Pagina listar(store::Db& db, int64_t empresa, const store::clientes::Filtro& filtro,
                               const store::PageRequest& pagina);
// Active customers, for pickers.
store::clientes::Pagina buscar(store::Db& db, int64_t empresa, const std::string& texto,
                               const store::PageRequest& pagina);
Resultado<Completo> obter(store::Db& db, int64_t empresa, int64_t cod);
Resultado<Completo> criar(store::Db& db, const Ator& ator, const catalogo::Cliente& c);
// Addresses and tables change only when their lists were sent (`com_enderecos`, `com_tabelas`);
// the balance never changes here.
Resultado<Completo> alterar(store::Db& db, const Ator& ator, int64_t cod, const catalogo::Cliente& c,
                            bool com_enderecos, bool com_tabelas);
Resultado<Feito> excluir(store::Db& db, const Ator& ator, int64_t cod);

}  // namespace tw::app::clientes
