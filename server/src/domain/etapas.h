#pragma once
// Production stages of an order line and the flow each service type follows.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "domain/pedido.h"

namespace tw::etapas {

// The flow of a service type; empty for an unknown type.
const std::vector<std::string_view>& fluxo(std::string_view tipoServico);
// Service types in display order (LS, SE, AP, LP).
const std::vector<std::string_view>& servicos();
// Stage codes in display order (R, L, S, A, P).
const std::vector<std::string_view>& todas();

// Defaults applied to a stored line: no service means LS, no stage means R.
std::string_view servicoEfetivo(std::string_view tipoServico);
std::string_view etapaEfetiva(std::string_view etapa);

std::optional<std::string_view> proxima(std::string_view tipoServico, std::string_view etapa);
// "pt" (default) or "en"; an unknown code or language gives the code itself.
std::string rotulo(std::string_view etapa, std::string_view idioma = "pt");

// What a stage update does to one line.
enum class Efeito { Avanca, Reconfere };
struct Decisao {
  std::optional<Efeito> efeito;
  std::optional<pedido::Recusa> recusa;
};
// A line moves only to the next stage of its flow. A line already at P may be set to P again:
// the conference checks ready pieces too, and that check is recorded without moving the line.
Decisao decidir(std::string_view tipoServico, std::string_view etapaAtual, std::string_view novaEtapa, int item);

// Stage configuration answered to the client: flows and labels in one language.
nlohmann::json config(std::string_view idioma);

}  // namespace tw::etapas
