// Companies (tenants): the rules of a new company. Creating it, with its first administrator, and
// the demo company: app/empresas.h.
#pragma once

#include <optional>
#include <string>

#include "domain/recusa.h"

namespace tw::domain {

struct NewCompany {
  std::string codigo;  // stored upper-case
  std::string nome;
  std::string admin_user;
  std::string admin_password;
};

// The code as stored (and typed at login, in any case): upper-case.
std::string company_code(const std::string& codigo);

// The first rule the new company breaks (400): code, name, administrator and password.
std::optional<Recusa> check_new_company(const NewCompany& c);

// The first administrator's e-mail: admin@<code in lower case>.local.
std::string admin_email(const std::string& code);

}  // namespace tw::domain
