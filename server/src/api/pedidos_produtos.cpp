// /api/PedidosProdutos/v1: production stages of the order lines and their history.
#include <map>
#include <set>

#include "api/pedidos_repo.h"
#include "domain/clock.h"
#include "domain/etapas.h"
#include "domain/texto.h"
#include "http/api.h"

namespace tw::api::pedidos_produtos {
namespace {

using http::Ctx;
using pedidos::json;
using store::Params;

// Lines take stage changes only while the order is in the shop.
void checar_em_estoque(const store::Row& pedido) {
    auto s = pedido.str("flg_situacao_pedido");
    if (s == "S") http::conflict("O pedido já saiu (Saída): as etapas dos itens não mudam mais.");
    if (s == "C") http::conflict("O pedido está cancelado: as etapas dos itens não mudam mais.");
}

void gravar(store::Db& db, int64_t empresa, int64_t rol, int64_t item, const std::string& de, const std::string& para,
            bool move, const std::string& usuario, const std::string& obs, const std::string& agora) {
    if (move)
        db.exec("UPDATE pedido_itens SET flg_etapa = ? WHERE empresa_id = ? AND rol = ? AND item = ?", {para, empresa, rol, item});
    db.exec("INSERT INTO pedido_etapas_historico (empresa_id, rol, item, etapa_anterior, etapa_nova, usuario, data_alteracao, "
            "observacao) VALUES (?, ?, ?, ?, ?, ?, ?, ?)", {empresa, rol, item, de, para, usuario, agora, obs});
}

void etapa_item(Ctx& c) {
    int64_t rol = c.param_i64("id"), item = c.param_i64("item");
    http::Body b(c.body_object());
    auto nova = b.text("novaEtapa", "Nova etapa", 5);
    auto obs = b.opt_text("observacao", "Observação", 2000).value_or("");
    // A view-only conference user may only check pieces in, i.e. set them to P.
    if (c.conditional_grant && nova != "P")
        http::forbidden("Você só pode marcar itens como Pronto na conferência.");
    auto& db = c.db();
    bool moveu = db.transaction([&] {
        auto ped = pedidos::travar(db, c.empresa_id, rol);
        checar_em_estoque(ped);
        auto linha = db.one("SELECT flg_tipo_servico, flg_etapa FROM pedido_itens WHERE empresa_id = ? AND rol = ? AND item = ?",
                            {c.empresa_id, rol, item});
        if (!linha) http::not_found("Item " + std::to_string(item) + " não encontrado no pedido #" + std::to_string(rol) + ".");
        auto atual = std::string(etapas::etapaEfetiva(linha->str("flg_etapa")));
        auto d = etapas::decidir(linha->str("flg_tipo_servico"), atual, nova, static_cast<int>(item));
        if (d.recusa) http::refuse(*d.recusa);
        // The conference checks ready pieces too: a piece already at P is accepted as checked,
        // and nothing is written, since it did not move ("Pronto → Pronto" would say it did).
        if (*d.efeito == etapas::Efeito::Reconfere) return false;
        auto agora = domain::now_iso();
        auto usuario = c.acting_user();
        gravar(db, c.empresa_id, rol, item, atual, nova, true, usuario, obs, agora);
        db.exec("UPDATE pedidos SET updated_at = ?, updated_by = ? WHERE empresa_id = ? AND rol = ?",
                {agora, usuario, c.empresa_id, rol});
        return true;
    });
    if (!moveu) return c.message("Item " + std::to_string(item) + " já está em " + etapas::rotulo(nova) + ": nada foi alterado.");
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
    auto& db = c.db();
    json movidos = json::array();
    db.transaction([&] {
        auto ped = pedidos::travar(db, c.empresa_id, rol);
        checar_em_estoque(ped);
        auto linhas = db.query("SELECT item, flg_tipo_servico, flg_etapa FROM pedido_itens WHERE empresa_id = ? AND rol = ? "
                               "ORDER BY item", {c.empresa_id, rol});
        std::set<int64_t> existentes;
        for (auto& l : linhas) existentes.insert(l.i64("item"));
        if (escolhidos)
            for (auto i : *escolhidos)
                if (!existentes.count(i)) http::not_found("Item " + std::to_string(i) + " não encontrado no pedido #" + std::to_string(rol) + ".");
        std::vector<std::pair<int64_t, std::string>> mover;
        std::vector<std::string> recusas;
        for (auto& l : linhas) {
            int64_t item = l.i64("item");
            if (escolhidos && !escolhidos->count(item)) continue;
            auto atual = std::string(etapas::etapaEfetiva(l.str("flg_etapa")));
            if (atual == nova) continue;
            auto d = etapas::decidir(l.str("flg_tipo_servico"), atual, nova, static_cast<int>(item));
            if (d.recusa) {
                if (d.recusa->status == 400) http::bad_request(d.recusa->mensagem);
                recusas.push_back(d.recusa->mensagem);
            } else {
                mover.emplace_back(item, atual);
            }
        }
        if (!recusas.empty()) {
            std::string msg = "Nenhuma etapa foi alterada. ";
            for (size_t i = 0; i < recusas.size() && i < 5; ++i) msg += (i ? " " : "") + recusas[i];
            if (recusas.size() > 5) msg += " (e mais " + std::to_string(recusas.size() - 5) + ")";
            http::conflict(msg);
        }
        if (mover.empty()) http::conflict("Todos os itens escolhidos já estão em " + etapas::rotulo(nova) + ".");
        auto agora = domain::now_iso();
        auto usuario = c.acting_user();
        for (auto& [item, de] : mover) {
            gravar(db, c.empresa_id, rol, item, de, nova, true, usuario, obs, agora);
            movidos.push_back(item);
        }
        db.exec("UPDATE pedidos SET updated_at = ?, updated_by = ? WHERE empresa_id = ? AND rol = ?",
                {agora, usuario, c.empresa_id, rol});
    });
    c.ok({{"rol", rol}, {"novaEtapa", nova}, {"itensAlterados", movidos}},
         std::to_string(movidos.size()) + " item(ns) movido(s) para " + etapas::rotulo(nova));
}

void historico(Ctx& c, std::optional<int64_t> item) {
    int64_t rol = c.param_i64("id");
    auto& db = c.db();
    if (!db.one("SELECT 1 AS x FROM pedidos WHERE empresa_id = ? AND rol = ? AND is_active = 'Y'", {c.empresa_id, rol}))
        http::not_found("Pedido não encontrado.");
    std::string sql = "SELECT h.id, h.item, h.etapa_anterior, h.etapa_nova, h.usuario, h.data_alteracao, h.observacao, "
                      "i.des_produto, i.flg_tipo_servico FROM pedido_etapas_historico h "
                      "LEFT JOIN pedido_itens i ON i.empresa_id = h.empresa_id AND i.rol = h.rol AND i.item = h.item "
                      "WHERE h.empresa_id = ? AND h.rol = ?";
    Params p{c.empresa_id, rol};
    if (item) {
        if (!db.one("SELECT 1 AS x FROM pedido_itens WHERE empresa_id = ? AND rol = ? AND item = ?", {c.empresa_id, rol, *item}))
            http::not_found("Item " + std::to_string(*item) + " não encontrado no pedido #" + std::to_string(rol) + ".");
        sql += " AND h.item = ?";
        p.push_back(*item);
    }
    auto idioma = c.query("idioma");
    auto agora = domain::now_epoch() * 1000;
    const auto zona = pedidos::fuso(db, c.empresa_id);
    json out = json::array();
    for (auto& r : db.query(sql + " ORDER BY h.data_alteracao DESC, h.id DESC", p)) {
        json e = {{"id", r.i64("id")}, {"rol", rol}, {"item", r.i64("item")}, {"desProduto", r.str("des_produto")},
                  {"flgTipoServico", r.str("flg_tipo_servico")},
                  {"etapaAnterior", r.str("etapa_anterior")}, {"desEtapaAnterior", etapas::rotulo(r.str("etapa_anterior"), idioma)},
                  {"etapaNova", r.str("etapa_nova")}, {"desEtapaNova", etapas::rotulo(r.str("etapa_nova"), idioma)},
                  {"usuario", r.str("usuario")}, {"dataAlteracao", r.str("data_alteracao")},
                  {"observacao", r.str("observacao")}};
        pedidos::momento(e, r.str("data_alteracao"), agora, zona);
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
    {"PATCH", "/api/PedidosProdutos/v1/{id}/item/{item}/etapa", paginas({editar(Painel), editar(Pedidos), editar(Conferencia), ver_condicional(Conferencia)}), etapa_item},
    {"PATCH", "/api/PedidosProdutos/v1/{id}/etapa", paginas({editar(Painel), editar(Pedidos)}), etapa_pedido},
    {"GET", "/api/PedidosProdutos/v1/{id}/item/{item}/historico", paginas({ver(Pedidos), ver(Painel), ver(Conferencia)}), [](Ctx& c) { historico(c, c.param_i64("item")); }},
    {"GET", "/api/PedidosProdutos/v1/{id}/historico", paginas({ver(Pedidos), ver(Painel), ver(Conferencia)}), [](Ctx& c) { historico(c, std::nullopt); }},
    {"GET", "/api/PedidosProdutos/v1/etapas/config", paginas({ver(Pedidos), ver(Painel), ver(Conferencia), ver(NovoPedido)}), config},
}};

}  // namespace
}  // namespace tw::api::pedidos_produtos
