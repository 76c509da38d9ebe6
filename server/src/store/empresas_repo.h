// Companies (`empresas`) and their record (`empresa_config`), as creation needs them. Looking a
// company up by its code: store/company_data.h.
#pragma once

#include <cstdint>
#include <string>

#include "store/db.h"

namespace tw::store::empresas {

int64_t count(Db& db);
bool code_taken(Db& db, const std::string& code);
// The company and its record, named after it; answers its id.
int64_t insert(Db& db, const std::string& code, const std::string& nome, const std::string& quando);

}  // namespace tw::store::empresas
