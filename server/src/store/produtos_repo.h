// Products of a company (`produtos`).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/catalogo.h"
#include "store/db.h"
#include "store/paging.h"

namespace tw::store::produtos {

struct Produto {
  int64_t cod_produto = 0;
  std::string des_produto;
  std::optional<int64_t> preco_padrao_cents;
  std::string url_imagem, marca, is_active, created_at, updated_at, updated_by;
};

struct Filtro {
  std::string busca;      // part of the description, or the key when all digits
  std::string descricao;  // part of the description
  std::string is_active;  // "Y", "N" or empty
};

using Pagina = store::Pagina<Produto>;

std::optional<Produto> find(Db& db, int64_t empresa, int64_t cod);
bool exists(Db& db, int64_t empresa, int64_t cod);
Pagina list(Db& db, int64_t empresa, const Filtro& filtro, const PageRequest& paging);
int64_t insert(Db& db, int64_t empresa, const catalogo::Produto& p, const std::string& quando,
               const std::string& autor);
// Rows changed (0: not a product of the company).
int64_t update(Db& db, int64_t empresa, int64_t cod, const catalogo::Produto& p, const std::string& quando,
               const std::string& autor);
bool used_in_orders(Db& db, int64_t cod);
// The product and its rows in price tables.
void remove(Db& db, int64_t empresa, int64_t cod);

}  // namespace tw::store::produtos
