// Price tables (`tabelacoes`) and the price of each product under them (`tabelacao_produtos`).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/catalogo.h"
#include "store/db.h"
#include "store/paging.h"

namespace tw::store::tabelacoes {

struct PrecoProduto {
  int64_t cod_produto = 0;
  std::string des_produto;
  int64_t preco_cents = 0;
  std::optional<int64_t> preco_padrao_cents;
};

struct Tabela {
  int64_t cod_tabelacao = 0;
  std::string des_tabelacao, flg_tipo;
  std::optional<int64_t> preco_total_kg_cents;
  std::string observacao, is_active, created_at, updated_at, updated_by;
  std::vector<PrecoProduto> produtos;  // filled by find only
};

struct Filtro {
  std::string busca;      // part of the description, or the key when all digits
  std::string is_active;  // "Y", "N" or empty
  std::string flg_tipo;   // "A", "C" or empty
};

using Pagina = store::Pagina<Tabela>;

// The table with its product prices.
std::optional<Tabela> find(Db& db, int64_t empresa, int64_t cod);
bool exists(Db& db, int64_t empresa, int64_t cod);
Pagina list(Db& db, int64_t empresa, const Filtro& filtro, const PageRequest& paging);
// The company's active table with the lowest key.
std::optional<int64_t> first_active(Db& db, int64_t empresa);
// Active tables, by description: {key, description, type}.
std::vector<Tabela> active(Db& db, int64_t empresa);
int64_t insert(Db& db, int64_t empresa, const catalogo::Tabelacao& t, const std::string& quando,
               const std::string& autor);
// Rows changed (0: not a table of the company).
int64_t update(Db& db, int64_t empresa, int64_t cod, const catalogo::Tabelacao& t, const std::string& quando,
               const std::string& autor);
int64_t customers_linked(Db& db, int64_t cod);
bool used_in_orders(Db& db, int64_t empresa, int64_t cod);
// The table and its product rows.
void remove(Db& db, int64_t empresa, int64_t cod);
// Replaces the table's whole product list.
void replace_prices(Db& db, int64_t cod, const std::vector<catalogo::PrecoProduto>& precos, const std::string& quando,
                    const std::string& autor);

}  // namespace tw::store::tabelacoes
