// Orders as the wire carries them, shared by the order, stage and dashboard resources.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "app/pedidos.h"
#include "domain/timeline.h"
#include "http/json_out.h"

namespace tw::api::pedidos {

using nlohmann::json;

// The order as listed (no lines), written into an answer's text.
void escrever_pedido(http::JsonOut& out, const app::pedidos::Pedido& pedido);
// The order in full: lines, embedded customer, labels.
void escrever_detalhe(http::JsonOut& out, const app::pedidos::Detalhe& detalhe);

// The same as JSON values, for answers that build on them.
json pedido_json(const app::pedidos::Pedido& pedido);
json detalhe_json(const app::pedidos::Detalhe& detalhe);

// Moment fields of a history entry: `dataFormatada` and `horasDesdeAlteracao`.
void momento(json& entrada, const std::string& iso, int64_t agoraMs, const timeline::OffsetFn& fuso);

}  // namespace tw::api::pedidos
