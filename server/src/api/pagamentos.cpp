// /api/Pagamentos/v1: payment transactions, PIX charges and their provider's webhook, refunds;
// plus the customer's balance top-up. The use cases live in app/pagamentos.

#include <cctype>
#include <map>

#include "api/ator.h"
#include "app/pagamentos.h"
#include "domain/money.h"
#include "domain/provider.h"
#include "http/api.h"

namespace tw::api::pagamentos {
namespace {

using http::Ctx;
using http::json;
namespace caso = app::pagamentos;
namespace pg = tw::pagamento;
using caso::Transacao;

// An absent value and an empty text both become null, so clients have one case to test for.
json valorOuNulo(const std::optional<std::string>& v) {
  if (!v || v->empty()) return nullptr;
  return *v;
}

// Both branches are wrapped in json because the two sides of the conditional need a common type.
json chaveOuNulo(const std::optional<int64_t>& v) { return v ? json(*v) : json(nullptr); }

// The row of the transactions list.
json transacao_json(const Transacao& t) {
  // A form or status without a label falls back to its raw code, so a row with an unfamiliar code
  // is still listed instead of failing.
  json j{
      {"id", t.id},
      {"valorPago", domain::reais(t.valor_cents)},
      {"formaPagamento", t.forma_pagamento},
      {"desFormaPagamento", pg::rotuloForma(t.forma_pagamento).value_or(t.forma_pagamento)},
      {"bandeira", valorOuNulo(t.bandeira)},
      {"parcelas", t.parcelas},
      {"status", t.status},
      {"desStatus", pg::rotuloStatus(t.status).value_or(t.status)},
      {"dtaTransacao", t.dta_transacao},
      {"dtaConfirmacao", valorOuNulo(t.dta_confirmacao)},
      {"nsuTransacao", valorOuNulo(t.nsu_transacao)},
      {"codigoAutorizacao", valorOuNulo(t.codigo_autorizacao)},
      {"idTransacaoExterna", valorOuNulo(t.id_transacao_externa)},
      {"updatedBy", valorOuNulo(t.updated_by)},
      {"metadados", valorOuNulo(t.metadados)},
  };
  // These keys are written even when they have no value. A client finds rol: null for a
  // transaction tied to no order, not a missing key.
  j["rol"] = chaveOuNulo(t.rol);
  j["codCliente"] = chaveOuNulo(t.cod_cliente);
  return j;
}

// The TransacaoResultado: a transaction as an action left it.
json resultado_json(const Transacao& t, const std::optional<std::string>& mensagem = std::nullopt) {
  json j{
      {"transacaoId", t.id},
      {"status", t.status},
      {"desStatus", pg::rotuloStatus(t.status).value_or(t.status)},
      {"valorPago", domain::reais(t.valor_cents)},
      {"formaPagamento", t.forma_pagamento},
      {"desFormaPagamento", pg::rotuloForma(t.forma_pagamento).value_or(t.forma_pagamento)},
      {"bandeira", valorOuNulo(t.bandeira)},
      {"parcelas", t.parcelas},
      {"nsuTransacao", valorOuNulo(t.nsu_transacao)},
      {"codigoAutorizacao", valorOuNulo(t.codigo_autorizacao)},
      {"dtaTransacao", t.dta_transacao},
      {"dtaConfirmacao", valorOuNulo(t.dta_confirmacao)},
  };
  // The order number is called pedidoRol here, while the list row calls it rol.
  j["pedidoRol"] = chaveOuNulo(t.rol);
  // Unlike the nullable fields above, mensagem is left out altogether when there is nothing to
  // say.
  if (mensagem) j["mensagem"] = *mensagem;
  return j;
}

// A transaction id in the path: a GUID, nothing else reaches the store.
std::string idTransacao(const Ctx& c) {
  std::string id = c.param("id");
  if (id.empty() || id.size() > 36) http::bad_request("Identificador de transação inválido.");
  // Checks the alphabet and the length, not the exact GUID layout. The cast matters because
  // isxdigit is undefined for negative char values, which accented bytes can produce.
  for (char ch : id)
    if (!std::isxdigit(static_cast<unsigned char>(ch)) && ch != '-')
      http::bad_request("Identificador de transação inválido.");
  return id;
}

void listar(Ctx& c) {
  static const std::map<std::string, std::string> ordem{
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
  const auto q = http::parse_list_query(c, ordem);
  // The fields are filled by position: status, payment form, then the free filter.
  store::pagamentos::Filtro f{c.query("status"), c.query("formaPagamento"), q.filter};
  // Ties go by id in the direction of the order, which the list's indexes serve as they stand.
  const bool desc = q.order_sql.empty() || q.order_sql.ends_with(" DESC");
  // Without a chosen order the newest come first, and criada_ms separates transactions with the
  // same date text. An order of "valor_cents ASC" gets "id ASC" as its tie-breaker; an empty one
  // gets "id DESC".
  auto pagina = caso::listar(c.db(), c.empresa_id, f,
                             q.paging("dta_transacao DESC, criada_ms DESC", desc ? "id DESC" : "id ASC"));
  json itens = json::array();
  for (const auto& t : pagina.itens) itens.push_back(transacao_json(t));
  http::send_page(c, itens, pagina.total, q);
}

void resumo(Ctx& c) {
  // The id in this path is the order number, not a transaction id, so idTransacao is not used.
  const int64_t rol = c.param_i64("id");
  auto r = http::take(caso::resumo(c.db(), c.empresa_id, rol));
  // situacao is a single char, which the JSON library would write as a number ('C' as 67).
  // Wrapping it in a string sends the letter.
  c.ok(json{{"rol", r.rol},
            {"valorTotal", domain::reais(r.valores.totalCentavos)},
            {"valorPago", domain::reais(r.valores.pagoCentavos)},
            {"valorPendente", domain::reais(r.valores.pendenteCentavos)},
            {"flgSituacaoPagamento", std::string(1, r.situacao)}});
}

void registrar(Ctx& c) {
  // Reading the body and registering are two separate steps, so a malformed request is refused
  // before the database is touched.
  auto pedido = http::take(pg::lerRegistro(c.body_object()));
  auto feito = http::take(caso::registrar(c.db(), ator(c), pedido));
  c.created(resultado_json(feito.transacao, feito.mensagem), "Pagamento registrado com sucesso");
}

void cobrarPix(Ctx& c) {
  auto pedido = http::take(pg::lerCobranca(c.body_object()));
  auto cobranca = http::take(caso::cobrar(c.db(), ator(c), pedido));
  const auto& t = cobranca.transacao;
  // The status label, the QR text and the txid are dereferenced unchecked. A charge returned by
  // cobrar must therefore carry all three.
  c.created(json{{"transacaoId", t.id},
                 {"status", t.status},
                 {"desStatus", *pg::rotuloStatus(t.status)},
                 {"valor", domain::reais(t.valor_cents)},
                 {"qrCodeTexto", *t.qr_code_texto},
                 {"qrCode", cobranca.qrCode},
                 {"txid", *t.txid}},
            "Cobrança PIX criada");
}

void consultarStatus(Ctx& c) {
  // The id is checked first, in a statement of its own, so a malformed one ends the request before
  // the query.
  const auto id = idTransacao(c);
  c.ok(resultado_json(http::take(caso::status(c.db(), c.empresa_id, id))));
}

void estornarTransacao(Ctx& c) {
  const auto id = idTransacao(c);
  // The message goes into the result object as well as into the envelope, with slightly different
  // wording.
  c.ok(resultado_json(http::take(caso::estornar(c.db(), ator(c), id)), "Transação estornada."),
       "Transação estornada com sucesso");
}

// Here the id in the path is the customer's. The answer is the usual transaction result plus the
// customer code and the balance reported by the use case.
void recarregar(Ctx& c) {
  auto recarga = http::take(pg::lerRecarga(c.body_object()));
  const int64_t codCliente = c.param_i64("id");
  auto feito = http::take(caso::adicionarSaldo(c.db(), ator(c), codCliente, recarga));
  json out = resultado_json(feito.transacao);
  out["codCliente"] = codCliente;
  out["creditos"] = domain::reais(feito.creditosCents);
  c.created(out, "Saldo adicionado com sucesso");
}

// The provider's push: no session, the shared secret is the whole authentication.
void webhook(Ctx& c) {
  // The secret is compared before the body is parsed, so a wrong one gets 401 whatever the body
  // holds.
  if (!tw::provider::segredoConfere(caso::config().webhookSecret, c.req.get_header_value("X-Webhook-Secret")))
    throw http::ApiError(401, "Assinatura do webhook inválida.");
  // The result is a variant: a text is the reason for refusing the body, and a Notificacao is what
  // goes on to notificar.
  auto lida = tw::provider::lerNotificacao(c.body_object(), caso::agoraMs());
  if (auto* erro = std::get_if<std::string>(&lida)) http::bad_request(*erro);
  auto feito = http::take(caso::notificar(c.db(), std::get<tw::provider::Notificacao>(lida)));
  json out = resultado_json(feito.transacao);
  // A notification that changed nothing is still answered as processed, with aplicado false, so
  // the sender can tell it from one that took effect.
  out["aplicado"] = feito.aplicado;
  c.ok(out, "Notificação processada");
}

// The charge dialog is opened from intake, the orders list and order details; details read the
// payments too.
using namespace tw::domain::acesso;
// The webhook is the one public route here. Charging and registering are open to editors of
// payments, orders or new orders, while a refund needs edit rights on payments.
const http::Routes rotas{{
    {"GET", "/api/Pagamentos/v1", paginas({ver(Pagamentos)}), listar},
    {"POST", "/api/Pagamentos/v1/cobrar", paginas({editar(Pagamentos), editar(Pedidos), editar(NovoPedido)}),
     cobrarPix},
    {"GET", "/api/Pagamentos/v1/status/{id}", paginas({ver(Pagamentos), ver(Pedidos), ver(NovoPedido)}),
     consultarStatus},
    {"GET", "/api/Pagamentos/v1/pedido/{id}", paginas({ver(Pagamentos), ver(Pedidos), ver(NovoPedido)}), resumo},
    {"POST", "/api/Pagamentos/v1/estornar/{id}", paginas({editar(Pagamentos)}), estornarTransacao},
    {"POST", "/api/Pagamentos/v1/registrar-manual", paginas({editar(Pagamentos), editar(Pedidos), editar(NovoPedido)}),
     registrar},
    {"POST", "/api/Pagamentos/v1/webhook", publica(), webhook},
    // Adding balance is offered to everyone who sees the customers screen; it changes no record
    // by hand: it only raises the balance and records the top-up as a transaction.
    {"POST", "/api/Clientes/v1/{id}/adicionar-saldo", paginas({ver(Clientes), editar(Pagamentos)}), recarregar},
}};

}  // namespace
}  // namespace tw::api::pagamentos
