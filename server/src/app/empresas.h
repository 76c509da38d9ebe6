// Companies (tenants): creation with a first administrator, and the demo company of a first start.
#pragma once

#include <string>

#include "app/caso.h"
#include "domain/empresas.h"

namespace tw::app::empresas {

// Creates the company, its record (named after it) and an administrator with every page at "E".
// Refuses bad input (400) and a code in use (409).
Resultado<int64_t> criar(store::Db& db, const domain::NewCompany& c);

// On an empty database: creates company "DEMO" and runs the demo seeds (store/demo_seed.h), all
// in one transaction. Answers whether it did.
Resultado<bool> semear_demo_se_vazio(store::Db& db, const std::string& admin_user, const std::string& admin_password);

}  // namespace tw::app::empresas
