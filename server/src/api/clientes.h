// Customers as answered by id; the order resource embeds them.
#pragma once

#include <nlohmann/json.hpp>

#include "app/clientes.h"

namespace tw::api::clientes {

// The customer as answered by id: addresses (those not removed) and linked tables with their
// description and type.
nlohmann::json cliente_json(const app::clientes::Completo& cliente);

}  // namespace tw::api::clientes
