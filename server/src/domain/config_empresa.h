// The company's own record (name, CNPJ, address, contact, logo) and what it must hold.
#pragma once

#include <optional>
#include <string>

#include "domain/recusa.h"

namespace tw::domain {

struct DadosEmpresa {
  std::string nome, cnpj, endereco, cidade, uf, telefone, email, logo_url;
};

// Name required; CNPJ of 14 digits, telephone of at least 10, a Brazilian UF, an http(s) logo
// address and an e-mail of the usual shape, each when given. `email_digitado` is the e-mail as
// typed: a blank around it is a typing error, not something to trim away.
std::optional<Recusa> checar_empresa(const DadosEmpresa& dados, const std::string& email_digitado);

}  // namespace tw::domain
