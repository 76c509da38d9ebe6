// /api/Pagamentos/v1: payment transactions, PIX charges and their provider's webhook,
// refunds; plus the customer's balance top-up. The rules live in pagamentos_servico.

#include <cctype>

#include "api/pagamentos_servico.h"
#include "domain/money.h"
#include "domain/provider.h"
#include "domain/texto.h"
#include "http/api.h"

namespace tidewell::pagamentos {

using tw::http::Ctx;
using tw::http::json;

namespace {

Autor autorDe(const Ctx& c) {
    return {c.empresa_id, c.acting_user()};
}

// A transaction id in the path: a GUID, nothing else reaches the store.
std::string idTransacao(const Ctx& c) {
    std::string id = c.param("id");
    if (id.empty() || id.size() > 36) tw::http::bad_request("Identificador de transação inválido.");
    for (char ch : id)
        if (!std::isxdigit(static_cast<unsigned char>(ch)) && ch != '-')
            tw::http::bad_request("Identificador de transação inválido.");
    return id;
}

const std::map<std::string, std::string>& ordenaveis() {
    static const std::map<std::string, std::string> m{
        {"id", "id"},
        {"rol", "rol"},
        {"valorPago", "valor_cents"},
        {"formaPagamento", "forma_pagamento"},
        {"bandeira", "bandeira"},
        {"parcelas", "parcelas"},
        {"status", "status"},
        {"dtaTransacao", "dta_transacao"},
        {"dtaConfirmacao", "dta_confirmacao"},
        {"nsuTransacao", "nsu_transacao"},
        {"updatedBy", "updated_by"},
    };
    return m;
}

void listar(Ctx& c) {
    auto& db = c.db();
    const auto q = tw::http::parse_list_query(c, ordenaveis());

    tw::store::Where where("empresa_id = ?", {c.empresa_id});
    if (auto status = c.query("status"); !status.empty()) where.and_("status = ?", {status});
    if (auto forma = c.query("formaPagamento"); !forma.empty()) where.and_("forma_pagamento = ?", {forma});
    if (!q.filter.empty()) {
        // Free search: part of the NSU or of the GUID (from 4 characters, so a short number
        // finds its ROL and amount rather than every GUID holding that digit), the ROL, or the
        // amount ("45,90", "R$ 45.90").
        std::string f = "LOWER(COALESCE(nsu_transacao, '')) LIKE ? ESCAPE '\\'";
        tw::store::Params p{tw::store::like_contains(q.filter)};
        if (q.filter.size() >= 4) {
            f += " OR LOWER(id) LIKE ? ESCAPE '\\'";
            p.push_back(tw::store::like_contains(q.filter));
        }
        std::string digitos;
        bool soDigitos = true;
        for (char ch : q.filter) {
            if (std::isdigit(static_cast<unsigned char>(ch))) digitos += ch;
            else soDigitos = false;
        }
        if (soDigitos && !digitos.empty() && digitos.size() <= 15) {
            f += " OR rol = ?";
            p.push_back(static_cast<std::int64_t>(std::stoll(digitos)));
        }
        std::string valor = q.filter;
        if (valor.rfind("R$", 0) == 0) valor = tw::domain::trim(valor.substr(2));
        if (auto cents = tw::domain::parse_cents_text(valor)) {
            f += " OR valor_cents = ?";
            p.push_back(*cents);
        }
        where.and_(f, std::move(p));
    }

    auto pagina = tw::store::page(db, "*", "pagamento_transacoes", where,
                                  q.paging("dta_transacao DESC, criada_ms DESC", "id"));
    json itens = json::array();
    for (const auto& r : pagina.rows) itens.push_back(transacaoJson(r));
    const auto total = pagina.total;
    tw::http::send_page(c, itens, total, q);
}

void resumo(Ctx& c) { c.ok(resumoPedido(c.db(), c.empresa_id, c.param_i64("id"))); }

void registrar(Ctx& c) {
    c.created(registrarManual(c.db(), autorDe(c), c.body_object()), "Pagamento registrado com sucesso");
}

void cobrarPix(Ctx& c) {
    c.created(cobrar(c.db(), autorDe(c), c.body_object()), "Cobrança PIX criada");
}

void consultarStatus(Ctx& c) { c.ok(status(c.db(), c.empresa_id, idTransacao(c))); }

void estornarTransacao(Ctx& c) {
    c.ok(estornar(c.db(), autorDe(c), idTransacao(c)), "Transação estornada com sucesso");
}

void recarregar(Ctx& c) {
    c.created(adicionarSaldo(c.db(), autorDe(c), c.param_i64("id"), c.body_object()),
              "Saldo adicionado com sucesso");
}

// The provider's push: no session, the shared secret is the whole authentication.
void webhook(Ctx& c) {
    if (!provider::segredoConfere(config().webhookSecret, c.req.get_header_value("X-Webhook-Secret")))
        throw tw::http::ApiError(401, "Assinatura do webhook inválida.");
    c.ok(notificar(c.db(), c.body_object()), "Notificação processada");
}

// The charge dialog is opened from intake, the orders list and order details; details read the
// payments too.
using namespace tw::domain::acesso;
const tw::http::Routes rotas{{
    {"GET", "/api/Pagamentos/v1", paginas({ver(Pagamentos)}), listar},
    {"POST", "/api/Pagamentos/v1/cobrar", paginas({editar(Pagamentos), editar(Pedidos), editar(NovoPedido)}), cobrarPix},
    {"GET", "/api/Pagamentos/v1/status/{id}", paginas({ver(Pagamentos), ver(Pedidos), ver(NovoPedido)}), consultarStatus},
    {"GET", "/api/Pagamentos/v1/pedido/{id}", paginas({ver(Pagamentos), ver(Pedidos), ver(NovoPedido)}), resumo},
    {"POST", "/api/Pagamentos/v1/estornar/{id}", paginas({editar(Pagamentos)}), estornarTransacao},
    {"POST", "/api/Pagamentos/v1/registrar-manual", paginas({editar(Pagamentos), editar(Pedidos), editar(NovoPedido)}), registrar},
    {"POST", "/api/Pagamentos/v1/webhook", publica(), webhook},
    // Adding balance is offered to everyone who sees the customers screen; it changes no record
    // by hand: it only raises the balance and records the top-up as a transaction.
    {"POST", "/api/Clientes/v1/{id}/adicionar-saldo", paginas({ver(Clientes), editar(Pagamentos)}), recarregar},
}};

}  // namespace

}  // namespace tidewell::pagamentos
