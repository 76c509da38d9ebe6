// The company's record (`empresa_config`) and its settings (`empresa_settings`, e.g. the time zone).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "domain/config_empresa.h"
#include "store/db.h"

namespace tw::store::config_empresa {

// nullopt while the company never saved its record.
std::optional<domain::DadosEmpresa> find(Db& db, int64_t empresa);
void save(Db& db, int64_t empresa, const domain::DadosEmpresa& dados, const std::string& quando,
          const std::string& autor);

}  // namespace tw::store::config_empresa
