// /api/Pedidos/v1: orders, their numbering, status/delivery/payment changes and histories.
#include <map>

#include "api/ator.h"
#include "api/pedidos_json.h"
#include "app/pagamentos.h"
#include "app/pedidos.h"
#include "domain/clock.h"
#include "domain/pedido.h"
#include "domain/texto.h"
#include "domain/timeline.h"
#include "http/api.h"

namespace tw::api::pedidos {
namespace {

using http::Ctx;
using pedido::Conjunto;
namespace caso = app::pedidos;

// No text means no deadline; text that does not parse is refused with 400. A valid date is written
// out again through to_iso, so two spellings of the same moment end up as the same text before
// criar or atualizar passes it on.
std::optional<std::string> ler_prazo(const std::optional<std::string>& texto) {
  if (!texto) return std::nullopt;
  auto t = domain::parse_iso(*texto);
  if (!t) http::bad_request("Prazo inválido: use uma data ISO 8601 (AAAA-MM-DDTHH:MM:SSZ).");
  return domain::to_iso(*t);
}

// A parameter that is missing or only blanks gives nullopt, which leaves that filter out of the
// search. Anything else has to be a plain run of digits, so "-5", "+5" and "1.0" are refused
// rather than read in part.
std::optional<int64_t> inteiro_query(const Ctx& c, const char* nome, const char* rotulo) {
  auto v = domain::trim(c.query(nome));
  if (v.empty()) return std::nullopt;
  // Seventeen digits reach at most 99999999999999999, well under the int64 limit of about 9.2 *
  // 10^18. Together with the digits-only test this means stoll below can neither overflow nor meet
  // text it cannot read; "0012" becomes 12.
  if (v.size() > 17 || v.find_first_not_of("0123456789") != std::string::npos)
    http::bad_request(std::string(rotulo) + " inválido.");
  return std::stoll(v);
}

void listar(Ctx& c) {
  // Keys are the sort names a client may send, values the SQL behind them. dtaPrazo sorts by
  // prazo_ordem, which is NOT NULL, whereas dta_prazo may be missing. The COALESCE expression has
  // to stay the same as the one indexed by migration 104, or the database can no longer use that
  // index for the sort.
  static const std::map<std::string, std::string> ordem = {
      {"rol", "rol"},
      {"nomeCliente", "nome_cliente"},
      {"valor", "valor_total_cents"},
      {"valorTotal", "valor_total_cents"},
      {"dtaEmissao", "dta_emissao"},
      {"dtaPrazo", "prazo_ordem"},
      // Orders not yet completed sort as the oldest on both databases (NULL order differs).
      {"dtaConclusao", "COALESCE(dta_conclusao, '')"},
      {"flgSituacaoPedido", "flg_situacao_pedido"},
      {"flgSituacaoPagamento", "flg_situacao_pagamento"},
      {"flgFormaEntrega", "flg_forma_entrega"}};
  auto q = http::parse_list_query(c, ordem);
  // An empty code means no filter. A code outside its set is answered with 400, so a mistyped
  // filter is not mistaken for a search that found nothing.
  auto codigo = [&](const char* chave, Conjunto conjunto) {
    auto v = domain::trim(c.query(chave));
    if (!v.empty() && !pedido::valido(conjunto, v))
      http::bad_request("Filtro " + std::string(chave) + " inválido: " + v + ".");
    return v;
  };
  store::pedidos::Filtro f;
  f.situacao = codigo("flgSituacaoPedido", Conjunto::SituacaoPedido);
  f.pagamento = codigo("flgSituacaoPagamento", Conjunto::SituacaoPagamento);
  f.forma_entrega = codigo("flgFormaEntrega", Conjunto::FormaEntrega);
  f.rol = inteiro_query(c, "rol", "ROL");
  f.cod_cliente = inteiro_query(c, "codCliente", "Cliente");
  f.busca = q.filter;
  // The same filter and order go to the query and to listas_de below, so what is noted about the
  // answer describes the page that was really read.
  const store::pedidos::Ordem pedida{q.order_sql, q.per_page, q.offset()};
  auto pagina = caso::listar(c.db(), c.empresa_id, f, pedida);
  c.answer_listas = store::pedidos::listas_de(f, pedida);
  // The array is built as text instead of a JSON tree. The writer appends to this same string,
  // which is why the brackets and commas added directly to it fall between the orders. An empty
  // page gives "[]".
  std::string items = "[";
  http::JsonOut o(items);
  for (size_t k = 0; k < pagina.itens.size(); ++k) {
    if (k) items += ',';
    escrever_pedido(o, pagina.itens[k]);
    // Notes the ROL of each order written, in page order. Another way of putting orders into this
    // answer would have to record them here too.
    c.answer_rols.push_back(pagina.itens[k].rol);
  }
  items += ']';
  http::send_page_text(c, items, pagina.total, q);
}

// The detail goes out as an array with a single element, written straight as text like the list; a
// client reads the first element.
void por_id(Ctx& c) {
  auto d = http::take(caso::obter(c.db(), c.empresa_id, c.param_i64("id")));
  std::string data = "[";
  http::JsonOut o(data);
  escrever_detalhe(o, d);
  data += ']';
  c.ok_text(data);
}

void proximo_rol(Ctx& c) { c.ok(json(caso::proximo_rol(c.db(), c.empresa_id))); }

void criar(Ctx& c) {
  auto lido = pedido::lerNovoPedido(c.body_object());
  // The refusal has to be handled first: the next line dereferences lido.pedido without a test of
  // its own.
  if (lido.recusa) http::refuse(*lido.recusa);
  auto& novo = *lido.pedido;
  // The deadline is checked before caso::criar runs, so an invalid date creates no order and uses
  // up no number.
  auto prazo = ler_prazo(novo.dtaPrazo);
  auto d = http::take(caso::criar(c.db(), ator(c), novo, prazo));
  c.created(detalhe_json(d), "Pedido #" + std::to_string(d.pedido.rol) + " criado com sucesso");
}

// Changes the deadline and the note; lines, customer and total are fixed once the order exists.
void atualizar(Ctx& c) {
  int64_t rol = c.param_i64("id");
  auto body = c.body_object();
  http::Body b(body);
  caso::Campos campos;
  // contains() separates a key that was sent, even as null, from one left out; for a key left out
  // the member of campos is not touched. When observacao is sent but yields no text, it is set to
  // the empty string, in line with the NOT NULL column.
  if (body.contains("dtaPrazo")) campos.prazo = ler_prazo(b.opt_text("dtaPrazo", "Prazo", 40));
  if (body.contains("observacao")) campos.observacao = b.opt_text("observacao", "Observação", 2000).value_or("");
  c.ok(detalhe_json(http::take(caso::alterar(c.db(), ator(c), rol, campos))), "Pedido atualizado com sucesso");
}

// Deleting hides the order: its number, lines and histories stay, so the numbering keeps no
// holes and payments keep their order. An order with approved payments is refused.
void excluir(Ctx& c) {
  http::take(caso::excluir(c.db(), ator(c), c.param_i64("id")));
  c.message("Pedido excluído com sucesso");
}

// The code goes on as it was sent; no check against Conjunto happens here, unlike the filters of
// listar. A missing note becomes the empty string, not null, as the history table requires.
void mudar_status(Ctx& c) {
  int64_t rol = c.param_i64("id");
  http::Body b(c.body_object());
  auto novo = b.text("novoStatus", "Novo status", 5);
  auto obs = b.opt_text("observacao", "Observação", 2000).value_or("");
  http::take(caso::mudar_status(c.db(), ator(c), rol, novo, obs));
  c.message("Status atualizado com sucesso");
}

void mudar_entrega(Ctx& c) {
  int64_t rol = c.param_i64("id");
  http::Body b(c.body_object());
  auto nova = b.text("novaForma", "Nova forma de entrega", 5);
  // The address stays optional at this point and is passed on as such: the handler does not tie it
  // to the chosen form of delivery.
  auto end = b.opt_integer("codEndereco", "Endereço");
  auto obs = b.opt_text("observacao", "Observação", 2000).value_or("");
  http::take(caso::mudar_entrega(c.db(), ator(c), rol, nova, end, obs));
  c.message("Forma de entrega atualizada com sucesso");
}

// The rule (amount paid, manual transaction) belongs to the payment module.
void mudar_pagamento(Ctx& c) {
  int64_t rol = c.param_i64("id");
  auto body = c.body_object();
  // The payment module takes its own author type, company plus acting user, in place of the
  // ator(c) used by the other writes. The whole body is handed over, so its fields are read and
  // checked there.
  tw::pagamentos::Autor quem{c.empresa_id, c.acting_user()};
  auto msg = http::take(tw::pagamentos::atualizarSituacaoManual(c.db(), quem, rol, body));
  // The module may supply a message of its own; the standard text serves when it returns an empty
  // one.
  c.message(msg.empty() ? "Situação de pagamento atualizada com sucesso" : msg);
}

// Past deliveries of one order. The key "endereco" is present on every entry: it starts as null
// and is replaced by an object when the entry has an address, so clients can test the value rather
// than the key.
void entregas(Ctx& c) {
  int64_t rol = c.param_i64("id");
  json out = json::array();
  for (auto& r : http::take(caso::entregas(c.db(), c.empresa_id, rol))) {
    json e = {{"id", r.id},
              {"rol", rol},
              {"flgTipoEntrega", r.flg_tipo_entrega},
              {"desFlgTipoEntrega", pedido::descricao(Conjunto::FormaEntrega, r.flg_tipo_entrega)},
              {"codEndereco", r.cod_endereco ? json(*r.cod_endereco) : json(nullptr)},
              {"observacao", r.observacao},
              {"usuario", r.usuario},
              {"dataAlteracao", r.created_at},
              {"endereco", nullptr}};
    if (auto& a = r.endereco)
      e["endereco"] = {{"logradouro", a->logradouro},  {"numero", a->numero}, {"bairro", a->bairro},
                       {"cidade", a->cidade},          {"uf", a->uf},         {"cep", a->cep},
                       {"complemento", a->complemento}};
    out.push_back(e);
  }
  c.ok(out);
}

// Takes the same history as historico, with the empty type meaning no filter, and hands it to
// timeline::resumir. Values that are missing become empty strings here, while historico keeps them
// as null.
void timeline_resumida(Ctx& c) {
  std::vector<timeline::Alteracao> lista;
  auto h = http::take(caso::historico(c.db(), c.empresa_id, c.param_i64("id"), ""));
  // Walks the entries from last to first, so resumir receives them in the opposite order to the
  // one historico answers with. Changing the order of the underlying query would affect both.
  for (auto it = h.entradas.rbegin(); it != h.entradas.rend(); ++it) {
    auto t = domain::parse_iso(it->data_alteracao);
    // The parsed time is counted in seconds and turned into milliseconds: one minute after the
    // epoch is 60, then 60000. A date that does not parse becomes 0, that is 1970, unlike momento,
    // which falls back to the present.
    lista.push_back({it->tipo_alteracao, t ? t->time_since_epoch().count() * 1000 : 0, it->usuario,
                     it->valor_anterior.value_or(""), it->valor_novo.value_or(""), it->observacao});
  }
  c.ok(timeline::resumir(std::move(lista)));
}

void historico(Ctx& c) {
  int64_t rol = c.param_i64("id");
  // Read once before the loop, so that the hours of all entries are measured against the same
  // instant.
  auto agora = domain::now_epoch() * 1000;
  auto h = http::take(caso::historico(c.db(), c.empresa_id, rol, domain::trim(c.query("tipoAlteracao"))));
  json out = json::array();
  for (auto& r : h.entradas) {
    json e = {{"id", r.id},
              {"rol", rol},
              {"tipoAlteracao", r.tipo_alteracao},
              {"descricaoTipo", pedido::descricao(Conjunto::TipoAlteracao, r.tipo_alteracao)},
              {"dataAlteracao", r.data_alteracao},
              {"usuario", r.usuario},
              {"valorAnterior", r.valor_anterior ? json(*r.valor_anterior) : json(nullptr)},
              {"valorNovo", r.valor_novo ? json(*r.valor_novo) : json(nullptr)},
              {"observacao", r.observacao}};
    // Adds the formatted date and the age in hours to the entry, using the company's time zone
    // that came with the history.
    momento(e, r.data_alteracao, agora, h.fuso);
    out.push_back(e);
  }
  c.ok(out);
}

using namespace tw::domain::acesso;
// The grants listed for a route are alternatives. "proximoRol" also fits the shape of "{id}", so
// it is kept ahead of that route. The list and the single order are marked cacheable; the history
// is not, and its hoursDesdeAlteracao changes with the clock even when the order does not.
const http::Routes rotas{{
    {"GET", "/api/Pedidos/v1", paginas({ver(Pedidos), ver(Painel), ver(Conferencia), ver(Dashboard), ver(Pagamentos)}),
     listar, http::kCacheable},
    {"POST", "/api/Pedidos/v1", paginas({editar(NovoPedido)}), criar},
    {"GET", "/api/Pedidos/v1/proximoRol", paginas({ver(NovoPedido), ver(Pedidos)}), proximo_rol},
    {"GET", "/api/Pedidos/v1/obterTimelineResumida/{id}", paginas({ver(Pedidos), ver(Pagamentos)}), timeline_resumida},
    {"GET", "/api/Pedidos/v1/obterHistoricoPedido/{id}", paginas({ver(Pedidos), ver(Pagamentos)}), historico},
    {"GET", "/api/Pedidos/v1/{id}",
     paginas({ver(Pedidos), ver(NovoPedido), ver(Painel), ver(Conferencia), ver(Pagamentos)}), por_id,
     http::kCacheable},
    {"PUT", "/api/Pedidos/v1/{id}", paginas({editar(Pedidos)}), atualizar},
    {"DELETE", "/api/Pedidos/v1/{id}", paginas({editar(Pedidos)}), excluir},
    // The transactions screen opens an order's details read-only: its deliveries, timeline and
    // history load for a "Pagamentos" reader too (the order's writes stay with "Pedidos").
    {"GET", "/api/Pedidos/v1/{id}/entregas", paginas({ver(Pedidos), ver(Pagamentos)}), entregas},
    {"PATCH", "/api/Pedidos/v1/{id}/status", paginas({editar(Pedidos), editar(Conferencia)}), mudar_status},
    {"PATCH", "/api/Pedidos/v1/{id}/delivery", paginas({editar(Pedidos)}), mudar_entrega},
    {"PATCH", "/api/Pedidos/v1/{id}/payment", paginas({editar(Pedidos), editar(NovoPedido), editar(Pagamentos)}),
     mudar_pagamento},
}};

}  // namespace
}  // namespace tw::api::pedidos
