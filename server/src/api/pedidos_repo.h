// Order storage shared by the order, stage and dashboard resources.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "domain/timeline.h"
#include "http/api.h"
#include "store/db.h"

namespace tw::api::pedidos {

using nlohmann::json;

// The company's time zone (setting "fuso.horario", an IANA name; America/Sao_Paulo by default).
timeline::OffsetFn fuso(store::Db& db, int64_t empresa);

// Reads the order and takes its row lock for the rest of the transaction (PostgreSQL; SQLite
// holds the write lock from BEGIN IMMEDIATE). Answers 404 when the ROL is not an active order
// of the company.
store::Row travar(store::Db& db, int64_t empresa, int64_t rol);

// The order as listed (no lines); `row` carries the columns of kColunas.
json pedido_json(const store::Row& row);
extern const char* const kColunas;

// The order in full: lines, embedded customer, labels. nullopt when missing or deleted.
std::optional<json> carregar(store::Db& db, int64_t empresa, int64_t rol);

// Moment fields of a history entry: `dataFormatada` and `horasDesdeAlteracao`.
void momento(json& entrada, const std::string& iso, int64_t agoraMs, const timeline::OffsetFn& fuso);

}  // namespace tw::api::pedidos
