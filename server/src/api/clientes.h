// Customers as answered by id; the order resource embeds them.
#pragma once

#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

namespace tw::store {
class Db;
}

namespace tw::api::clientes {

// The customer as answered by id: addresses (those not removed) and linked tables with their
// description and type. nullopt when the key is not a customer of the company.
std::optional<nlohmann::json> carregar(store::Db& db, int64_t empresa, int64_t codCliente);

}  // namespace tw::api::clientes
