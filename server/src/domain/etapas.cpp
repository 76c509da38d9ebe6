/*
 * Holds the stage sequence of each service type and decides whether an order line may move to a
 * requested stage. decidir() fills in defaults for the stored line, then looks up the next stage
 * through proxima() and fluxo(). config() publishes the same tables to the client, so what is
 * shown and what is enforced come from one source.
 */
#include "domain/etapas.h"

#include <map>

namespace tw::etapas {

namespace {

const std::map<std::string_view, std::vector<std::string_view>, std::less<>> kFluxos = {
    {"LS", {"R", "L", "S", "P"}},
    {"SE", {"R", "L", "P"}},
    {"AP", {"R", "A", "P"}},
    {"LP", {"R", "L", "A", "P"}},
};

struct Rotulo {
  std::string_view codigo, pt, en;
};
constexpr Rotulo kRotulos[] = {
    {"R", "Recebido", "Received"}, {"L", "Lavando", "Washing"}, {"S", "Secando", "Drying"},
    {"A", "Passando", "Ironing"},  {"P", "Pronto", "Ready"},
};

}  // namespace

const std::vector<std::string_view>& fluxo(std::string_view tipo) {
  // A static empty list lets an unknown type return a reference that stays valid.
  static const std::vector<std::string_view> vazio;
  auto it = kFluxos.find(tipo);
  return it == kFluxos.end() ? vazio : it->second;
}

const std::vector<std::string_view>& servicos() {
  static const std::vector<std::string_view> s = {"LS", "SE", "AP", "LP"};
  return s;
}

const std::vector<std::string_view>& todas() {
  static const std::vector<std::string_view> s = {"R", "L", "S", "A", "P"};
  return s;
}

std::string_view servicoEfetivo(std::string_view t) { return t.empty() ? "LS" : t; }
std::string_view etapaEfetiva(std::string_view e) { return e.empty() ? "R" : e; }

std::optional<std::string_view> proxima(std::string_view tipo, std::string_view etapa) {
  auto& f = fluxo(tipo);
  // Writing i + 1 < size avoids unsigned wrap-around on an empty flow and leaves the last stage
  // without a successor. A stage outside the flow also gives nullopt.
  for (size_t i = 0; i + 1 < f.size(); ++i)
    if (f[i] == etapa) return f[i + 1];
  return std::nullopt;
}

std::string rotulo(std::string_view etapa, std::string_view idioma) {
  for (auto& r : kRotulos)
    if (r.codigo == etapa) {
      // A known stage in an unsupported language matches neither test, and the code itself is
      // returned at the end.
      if (idioma == "pt" || idioma.empty()) return std::string(r.pt);
      if (idioma == "en") return std::string(r.en);
    }
  return std::string(etapa);
}

Decisao decidir(std::string_view tipoServico, std::string_view etapaAtual, std::string_view nova, int item) {
  auto tipo = servicoEfetivo(tipoServico);
  auto atual = etapaEfetiva(etapaAtual);
  std::string peca = "Item " + std::to_string(item);
  bool conhecida = false;
  // The requested stage gets no default, so an empty one is refused as unknown.
  for (auto c : todas()) conhecida = conhecida || c == nova;
  if (!conhecida) return {std::nullopt, pedido::Recusa{400, "Etapa inválida: " + std::string(nova) + "."}};
  // Must precede the lookup below: P has no next stage, so a repeated P would otherwise be
  // refused.
  if (atual == "P" && nova == "P") return {Efeito::Reconfere, std::nullopt};
  auto prox = proxima(tipo, atual);
  // For LP at L only A is accepted; asking for P skips a stage and gets 409.
  if (prox && *prox == nova) return {Efeito::Avanca, std::nullopt};
  std::string msg;
  if (!prox)
    msg = peca + " já está na última etapa (" + rotulo(atual) + ") do fluxo " + std::string(tipo) + ".";
  else
    msg = peca + " está em " + rotulo(atual) + " e só pode avançar para " + rotulo(*prox) + " no fluxo " +
          std::string(tipo) + ", não para " + rotulo(nova) + ".";
  return {std::nullopt, pedido::Recusa{409, msg}};
}

nlohmann::json config(std::string_view idioma) {
  // Any language other than "en" becomes "pt" here, so rotulo() always finds a label for these
  // stages.
  std::string lang = (idioma == "en") ? "en" : "pt";
  nlohmann::json porServico = nlohmann::json::object();
  for (auto s : servicos()) {
    auto lista = nlohmann::json::array();
    for (auto e : fluxo(s)) lista.push_back({{"codigo", e}, {"descricao", rotulo(e, lang)}});
    porServico[std::string(s)] = lista;
  }
  auto todasEtapas = nlohmann::json::array();
  int ordem = 0;
  // Pre-increment numbers the stages from 1: R is 1 and P is 5.
  for (auto e : todas()) todasEtapas.push_back({{"codigo", e}, {"descricao", rotulo(e, lang)}, {"ordem", ++ordem}});
  auto servicosJ = nlohmann::json::array();
  for (auto s : servicos())
    servicosJ.push_back({{"codigo", s}, {"descricao", pedido::descricao(pedido::Conjunto::TipoServico, s)}});
  // The last two values repeat the defaults in etapaEfetiva() and servicoEfetivo(); change them
  // together.
  return {
      {"idioma", lang},      {"etapasPorServico", porServico}, {"todasEtapas", todasEtapas}, {"servicos", servicosJ},
      {"etapaInicial", "R"}, {"servicoPadrao", "LS"}};
}

}  // namespace tw::etapas
