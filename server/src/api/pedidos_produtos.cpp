// /api/PedidosProdutos/v1: production stages of the order lines and their history.
#include <set>

#include "api/ator.h"
#include "api/pedidos_json.h"
#include "app/pedidos.h"
#include "domain/clock.h"
#include "domain/etapas.h"
#include "domain/texto.h"
#include "http/api.h"

namespace tw::api::pedidos_produtos {
namespace {

using http::Ctx;
using pedidos::json;
namespace caso = app::pedidos;

void etapa_item(Ctx& c) {
  int64_t rol = c.param_i64("id"), item = c.param_i64("item");
  http::Body b(c.body_object());
  auto nova = b.text("novaEtapa", "Nova etapa", 5);
  auto obs = b.opt_text("observacao", "Observação", 2000).value_or("");
  // A view-only conference user may only check pieces in, i.e. set them to P.
  if (c.conditional_grant && nova != "P") http::forbidden("Você só pode marcar itens como Pronto na conferência.");
  bool moveu = http::take(caso::mover_item(c.db(), ator(c), rol, item, nova, obs));
  if (!moveu)
    return c.message("Item " + std::to_string(item) + " já está em " + etapas::rotulo(nova) + ": nada foi alterado.");
  c.message("Etapa do item atualizada para " + etapas::rotulo(nova));
}

// Whole order: every chosen line (all lines when `itens` is absent) moves to `novaEtapa`.
// Lines already there stay as they are; any other line that cannot reach it in one step of its
// flow refuses the whole request, and nothing changes.
void etapa_pedido(Ctx& c) {
  int64_t rol = c.param_i64("id");
  auto body = c.body_object();
  http::Body b(body);
  auto nova = b.text("novaEtapa", "Nova etapa", 5);
  auto obs = b.opt_text("observacao", "Observação", 2000).value_or("");
  std::optional<std::set<int64_t>> escolhidos;
  if (b.has("itens")) {
    if (!body["itens"].is_array()) http::bad_request("Campo 'itens' deve ser uma lista de números de item.");
    escolhidos.emplace();
    for (auto& v : body["itens"]) {
      if (!v.is_number_integer()) http::bad_request("Campo 'itens' deve ser uma lista de números de item.");
      escolhidos->insert(v.get<int64_t>());
    }
  }
  auto movidos = http::take(caso::mover_itens(c.db(), ator(c), rol, nova, escolhidos, obs));
  c.ok({{"rol", rol}, {"novaEtapa", nova}, {"itensAlterados", movidos}},
       std::to_string(movidos.size()) + " item(ns) movido(s) para " + etapas::rotulo(nova));
}

void historico(Ctx& c, std::optional<int64_t> item) {
  int64_t rol = c.param_i64("id");
  auto h = http::take(caso::historico_etapas(c.db(), c.empresa_id, rol, item));
  auto idioma = c.query("idioma");
  auto agora = domain::now_epoch() * 1000;
  json out = json::array();
  for (auto& r : h.entradas) {
    json e = {{"id", r.id},
              {"rol", rol},
              {"item", r.item},
              {"desProduto", r.des_produto},
              {"flgTipoServico", r.flg_tipo_servico},
              {"etapaAnterior", r.etapa_anterior},
              {"desEtapaAnterior", etapas::rotulo(r.etapa_anterior, idioma)},
              {"etapaNova", r.etapa_nova},
              {"desEtapaNova", etapas::rotulo(r.etapa_nova, idioma)},
              {"usuario", r.usuario},
              {"dataAlteracao", r.data_alteracao},
              {"observacao", r.observacao}};
    pedidos::momento(e, r.data_alteracao, agora, h.fuso);
    out.push_back(e);
  }
  c.ok(out);
}

void config(Ctx& c) {
  auto idioma = domain::trim(c.query("idioma"));
  c.ok(json::array({etapas::config(idioma.empty() ? "pt" : idioma)}));
}

// The conference moves lines to "P" with view access only: such a caller is marked
// (conditional_grant) and the handler refuses any other stage.
using namespace tw::domain::acesso;
const http::Routes rotas{{
    {"PATCH", "/api/PedidosProdutos/v1/{id}/item/{item}/etapa",
     paginas({editar(Painel), editar(Pedidos), editar(Conferencia), ver_condicional(Conferencia)}), etapa_item},
    {"PATCH", "/api/PedidosProdutos/v1/{id}/etapa", paginas({editar(Painel), editar(Pedidos)}), etapa_pedido},
    {"GET", "/api/PedidosProdutos/v1/{id}/item/{item}/historico",
     paginas({ver(Pedidos), ver(Painel), ver(Conferencia)}), [](Ctx& c) { historico(c, c.param_i64("item")); }},
    {"GET", "/api/PedidosProdutos/v1/{id}/historico", paginas({ver(Pedidos), ver(Painel), ver(Conferencia)}),
     [](Ctx& c) { historico(c, std::nullopt); }},
    {"GET", "/api/PedidosProdutos/v1/etapas/config",
     paginas({ver(Pedidos), ver(Painel), ver(Conferencia), ver(NovoPedido)}), config},
}};

}  // namespace
}  // namespace tw::api::pedidos_produtos
