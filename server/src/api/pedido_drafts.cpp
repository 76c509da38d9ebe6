// /api/PedidoDrafts/v1: the unfinished intake of one user, kept as the JSON the screen sent.
#include "domain/clock.h"
#include "http/api.h"

namespace tw::api::pedido_drafts {
namespace {

using http::Ctx;
using http::json;

constexpr size_t kMaxDraftBytes = 512 * 1024;

std::string payload(const Ctx& c) {
    auto body = c.body_object();
    body.erase("draftId");
    auto texto = body.dump();
    if (texto.size() > kMaxDraftBytes) http::too_large("Rascunho grande demais.");
    return texto;
}

json resposta(int64_t id, const std::string& texto, const std::string& criado, const std::string& alterado) {
    json d = json::parse(texto, nullptr, false);
    if (!d.is_object()) d = json::object();
    d["draftId"] = id;
    d["createdAt"] = criado;
    d["updatedAt"] = alterado;
    return d;
}

// A draft is visible only to the user who made it, in the company where it was made.
std::optional<store::Row> achar(Ctx& c, int64_t id) {
    return c.db().one("SELECT draft_id, payload, created_at, updated_at FROM pedido_drafts "
                      "WHERE draft_id = ? AND empresa_id = ? AND user_id = ?", {id, c.empresa_id, c.user_id});
}

void criar(Ctx& c) {
    auto texto = payload(c);
    auto agora = domain::now_iso();
    auto id = c.db().one("INSERT INTO pedido_drafts (empresa_id, user_id, payload, created_at, updated_at) VALUES (?, ?, ?, ?, ?) "
                         "RETURNING draft_id", {c.empresa_id, c.user_id, texto, agora, agora})->i64("draft_id");
    c.created(resposta(id, texto, agora, agora), "Rascunho salvo");
}

void ler(Ctx& c) {
    auto r = achar(c, c.param_i64("id"));
    if (!r) http::not_found("Rascunho não encontrado.");
    c.ok(resposta(r->i64("draft_id"), r->str("payload"), r->str("created_at"), r->str("updated_at")));
}

void atualizar(Ctx& c) {
    int64_t id = c.param_i64("id");
    auto texto = payload(c);
    auto agora = domain::now_iso();
    auto n = c.db().exec("UPDATE pedido_drafts SET payload = ?, updated_at = ? WHERE draft_id = ? AND empresa_id = ? AND user_id = ?",
                         {texto, agora, id, c.empresa_id, c.user_id});
    if (n == 0) http::not_found("Rascunho não encontrado.");
    auto r = achar(c, id);
    c.ok(resposta(id, texto, r->str("created_at"), agora), "Rascunho salvo");
}

void excluir(Ctx& c) {
    auto n = c.db().exec("DELETE FROM pedido_drafts WHERE draft_id = ? AND empresa_id = ? AND user_id = ?",
                         {c.param_i64("id"), c.empresa_id, c.user_id});
    if (n == 0) http::not_found("Rascunho não encontrado.");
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
