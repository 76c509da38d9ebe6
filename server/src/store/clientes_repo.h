// Customers (`clientes`), their addresses (`enderecos`) and price-table links (`cliente_tabelacoes`).
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "domain/catalogo.h"
#include "store/db.h"
#include "store/paging.h"

namespace tw::store::clientes {

struct Cliente {
  int64_t cod_cliente = 0;
  std::string nome, flg_tipo_cliente, cpf, cnpj, dta_nascimento, telefone, celular, email;
  int64_t creditos_cents = 0;
  std::string is_active, created_at, updated_at, updated_by;
};

struct Endereco {
  int64_t cod_endereco = 0;
  std::string cep, logradouro, numero, bairro, cidade, uf, complemento, flg_endereco_padrao, is_active;
};

struct Vinculo {
  int64_t cod_tabelacao = 0;
  std::string flg_padrao, des_tabelacao, flg_tipo;
};

struct Filtro {
  std::string busca;      // part of the name, e-mail or telephone; digits also match documents
  std::string flg_tipo;   // "F", "J" or empty
  std::string is_active;  // "Y", "N" or empty
};

using Pagina = store::Pagina<Cliente>;

std::optional<Cliente> find(Db& db, int64_t empresa, int64_t cod);
// Addresses not removed, by key.
std::vector<Endereco> addresses(Db& db, int64_t cod);
std::vector<Vinculo> links(Db& db, int64_t cod);
Pagina list(Db& db, int64_t empresa, const Filtro& filtro, const PageRequest& paging);
// Active customers only; fills key, name, type and documents.
Pagina list_active(Db& db, int64_t empresa, const std::string& busca, const PageRequest& paging);

int64_t insert(Db& db, int64_t empresa, const catalogo::Cliente& c, const std::string& quando,
               const std::string& autor);
// Every field but the balance. Rows changed (0: not a customer of the company).
int64_t update(Db& db, int64_t empresa, int64_t cod, const catalogo::Cliente& c, const std::string& quando,
               const std::string& autor);

std::set<int64_t> address_ids(Db& db, int64_t cod);
void update_address(Db& db, const catalogo::Endereco& e);
void insert_address(Db& db, int64_t empresa, int64_t cod, const catalogo::Endereco& e);
// An order or a delivery record points at the address.
bool address_in_use(Db& db, int64_t empresa, int64_t cod_endereco);
void hide_address(Db& db, int64_t cod_endereco);
void delete_address(Db& db, int64_t cod_endereco);

void replace_links(Db& db, int64_t empresa, int64_t cod, const std::vector<catalogo::Vinculo>& tabelas);

bool has_orders(Db& db, int64_t empresa, int64_t cod);
bool has_payments(Db& db, int64_t empresa, int64_t cod);
// The customer, its links and addresses. Throws DbError (fk_violation) when other rows still
// point at it.
void remove(Db& db, int64_t empresa, int64_t cod);

}  // namespace tw::store::clientes
