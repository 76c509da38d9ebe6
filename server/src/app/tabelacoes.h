// Price tables: list, read, create, change, remove (refused while a customer or an order uses
// it), and the replacement of a table's product prices.
#pragma once

#include <vector>

#include "app/caso.h"
#include "domain/catalogo.h"
#include "store/tabelacoes_repo.h"

namespace tw::app::tabelacoes {

using store::tabelacoes::Tabela;

store::tabelacoes::Pagina listar(store::Db& db, int64_t empresa, const store::tabelacoes::Filtro& filtro,
                                 const store::PageRequest& pagina);
std::vector<Tabela> ativas(store::Db& db, int64_t empresa);
Resultado<Tabela> obter(store::Db& db, int64_t empresa, int64_t cod);
Resultado<Tabela> criar(store::Db& db, const Ator& ator, const catalogo::Tabelacao& t);
Resultado<Tabela> alterar(store::Db& db, const Ator& ator, int64_t cod, const catalogo::Tabelacao& t);
Resultado<Feito> excluir(store::Db& db, const Ator& ator, int64_t cod);
// The prices sent are the table's whole product list; every product must be the company's.
Resultado<Tabela> trocar_precos(store::Db& db, const Ator& ator, int64_t cod,
                                const std::vector<catalogo::PrecoProduto>& precos);

}  // namespace tw::app::tabelacoes
