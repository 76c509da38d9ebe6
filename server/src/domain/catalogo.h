#pragma once
// Catalogue records as the service receives them: customers (with addresses and price-table
// links), products and price tables. Reading checks every rule that does not need the store.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "domain/pedido.h"

namespace tw::catalogo {

using pedido::Recusa;

struct Endereco {
  std::int64_t codEndereco = 0;  // 0 for a new address
  std::string cep, logradouro, numero, bairro, cidade, uf = "SP", complemento;
  bool padrao = false, ativo = true;
};

struct Vinculo {
  std::int64_t codTabelacao = 0;
  bool padrao = false;
};

struct Cliente {
  std::string nome, flgTipoCliente = "F", cpf, cnpj, dtaNascimento, telefone, celular, email;
  std::int64_t creditosCents = 0;  // only used on create
  bool ativo = true;
  std::vector<Endereco> enderecos;
  std::vector<Vinculo> tabelas;  // may be empty: the caller links the company's default
};

template <class T>
struct Lido {
  std::optional<T> valor;
  std::optional<Recusa> recusa;
};

// Addresses end with exactly one default when there are any; tables with exactly one default
// when any were given; CPF/CNPJ of the customer's type must carry valid check digits.
Lido<Cliente> lerCliente(const nlohmann::json& body);

struct Produto {
  std::string desProduto, urlImagem, marca;
  std::optional<std::int64_t> precoPadraoCents;
  bool ativo = true;
};
Lido<Produto> lerProduto(const nlohmann::json& body);

struct Tabelacao {
  std::string desTabelacao, flgTipo, observacao;
  std::optional<std::int64_t> precoTotalKgCents;
  bool ativo = true;
};
Lido<Tabelacao> lerTabelacao(const nlohmann::json& body);

struct PrecoProduto {
  std::int64_t codProduto = 0;
  std::int64_t precoCents = 0;
};
// The body of the product-price replacement: an array of {codProduto, precoTabelacao}.
// A product listed twice is refused rather than silently keeping one of the prices.
Lido<std::vector<PrecoProduto>> lerPrecos(const nlohmann::json& body);

// "Y"/"N" flags; absent gives the fallback.
std::optional<bool> flag(const nlohmann::json& obj, const char* key, bool fallback);

}  // namespace tw::catalogo
