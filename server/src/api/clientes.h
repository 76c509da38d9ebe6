// Customers: shared reads used by the order resource (embedded customer, default table).
#pragma once

#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

#include "store/db.h"

namespace tw::api::clientes {

// The customer as answered by id: addresses (those not removed) and linked tables with their
// description and type. nullopt when the key is not a customer of the company.
std::optional<nlohmann::json> carregar(store::Db& db, int64_t empresa, int64_t codCliente);

// The company's default price table: its active table with the lowest key, created as
// "Tabela Padrão" when the company has none, so a customer always ends with one linked table.
int64_t tabela_padrao_empresa(store::Db& db, int64_t empresa, const std::string& usuario);

}  // namespace tw::api::clientes
