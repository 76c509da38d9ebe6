// /api/PedidoDrafts/v1: the unfinished intake of one user, kept as the JSON the screen sent.
#include "app/pedido_drafts.h"
#include "api/ator.h"
#include "http/api.h"

namespace tw::api::pedido_drafts {
namespace {

using http::Ctx;
using http::json;
namespace caso = app::pedido_drafts;

// The limit counts the bytes of the text after re-serialization: 512 * 1024 is 524288, and a draft
// of exactly that size still passes. Accented letters take two bytes each in UTF-8.
constexpr size_t kMaxDraftBytes = 512 * 1024;

// Shared by criar and atualizar. The draftId leaves the body before it is stored, because resposta
// writes the id back from the row. The size is measured on the compact dump, so spacing sent by
// the client does not count.
std::string payload(const Ctx& c) {
  auto body = c.body_object();
  body.erase("draftId");
  auto texto = body.dump();
  if (texto.size() > kMaxDraftBytes) http::too_large("Rascunho grande demais.");
  return texto;
}

// Parsing runs with exceptions off: text that is not valid JSON, or not an object, is answered as
// an empty object plus the three fields below. Those are set last, so a createdAt inside the saved
// payload gives way to the row's value.
json resposta(const caso::Draft& r) {
  json d = json::parse(r.payload, nullptr, false);
  if (!d.is_object()) d = json::object();
  d["draftId"] = r.id;
  d["createdAt"] = r.created_at;
  d["updatedAt"] = r.updated_at;
  return d;
}

void criar(Ctx& c) {
  auto texto = payload(c);
  c.created(resposta(caso::criar(c.db(), ator(c), texto)), "Rascunho salvo");
}

void ler(Ctx& c) { c.ok(resposta(http::take(caso::obter(c.db(), ator(c), c.param_i64("id"))))); }

void atualizar(Ctx& c) {
  int64_t id = c.param_i64("id");
  auto texto = payload(c);
  c.ok(resposta(http::take(caso::alterar(c.db(), ator(c), id, texto))), "Rascunho salvo");
}

void excluir(Ctx& c) {
  http::take(caso::excluir(c.db(), ator(c), c.param_i64("id")));
  c.message("Rascunho removido");
}

using namespace tw::domain::acesso;
const http::Routes rotas{{
    {"POST", "/api/PedidoDrafts/v1", paginas({editar(NovoPedido)}), criar},
    {"GET", "/api/PedidoDrafts/v1/{id}", paginas({ver(NovoPedido)}), ler},
    {"PUT", "/api/PedidoDrafts/v1/{id}", paginas({editar(NovoPedido)}), atualizar},
    {"DELETE", "/api/PedidoDrafts/v1/{id}", paginas({editar(NovoPedido)}), excluir},
}};

}  // namespace
}  // namespace tw::api::pedido_drafts
