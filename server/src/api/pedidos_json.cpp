/*
 * Writes orders as JSON text, in a short form for lists and a full form with lines and customer.
 * Both forms pass through one template that collects the shared fields, lets the caller add its
 * own and then writes the object, so a field added there appears in both. The variants that return
 * JSON values run the same text writers and parse the result, which keeps the two kinds of answer
 * alike. Apart from that, history entries get their display date and age from a small helper that
 * fills in an existing object.
 */
#include "api/pedidos_json.h"

#include "api/clientes.h"
#include "domain/clock.h"
#include "domain/etapas.h"
#include "domain/money.h"
#include "domain/pedido.h"

namespace tw::api::pedidos {

using pedido::Conjunto;

namespace {

// The fields every order shows, listed or in full. `cliente` is left to the caller: listed, the
// name copied into the order; in full, the customer's own record.
template <class Extra>
void escrever_campos(http::JsonOut& o, const app::pedidos::Pedido& r, const Extra& extra) {
  // The codes are references into r and the labels are named strings, so all of them stay alive
  // until f.write(o) at the end, whether or not the field set copies what it is given.
  const auto &sp = r.flg_situacao_pedido, &pg = r.flg_situacao_pagamento, &fe = r.flg_forma_entrega;
  // Cents become reais once, and the amount goes out under both valorTotal and valor: 1250 cents
  // give 12.5 in each.
  const double total = domain::reais_valor(r.valor_total_cents);
  const std::string des_sp = pedido::descricao(Conjunto::SituacaoPedido, sp);
  const std::string des_pg = pedido::descricao(Conjunto::SituacaoPagamento, pg);
  const std::string des_fe = pedido::descricao(Conjunto::FormaEntrega, fe);
  http::JsonFields f;
  f.number("rol", r.rol)
      .number("codCliente", r.cod_cliente)
      .text("nomeCliente", r.nome_cliente)
      .opt_number("codEndereco", r.cod_endereco)
      .opt_number("codTabelacao", r.cod_tabelacao)
      .number("valorTotal", total)
      .number("valor", total)
      .text("dtaEmissao", r.dta_emissao)
      .opt_text("dtaPrazo", r.dta_prazo)
      .opt_text("dtaConclusao", r.dta_conclusao)
      .text("flgSituacaoPedido", sp)
      .text("desFlgSituacaoPedido", des_sp)
      .text("flgSituacaoPagamento", pg)
      .text("desFlgSituacaoPagamento", des_pg)
      .text("flgFormaEntrega", fe)
      .text("desFlgFormaEntrega", des_fe)
      .text("observacao", r.observacao)
      .text("isActive", r.is_active)
      .text("createdAt", r.created_at)
      .text("createdBy", r.created_by)
      .text("updatedAt", r.updated_at)
      .text("updatedBy", r.updated_by);
  // The caller's fields have to be added before write(o), which emits the object. Whatever extra
  // hands to f must outlive this call, not just the lambda itself.
  extra(f);
  f.write(o);
}

// The customer as copied into the order: its code and the name at the time.
void escrever_cliente_copiado(http::JsonOut& o, const app::pedidos::Pedido& r) {
  http::JsonFields c;
  c.number("codCliente", r.cod_cliente).text("nome", r.nome_cliente);
  c.write(o);
}

// One order line. A line without a product is sent with codProduto 0 rather than null, and its
// description goes out twice, as desProduto and as nome.
void escrever_item(http::JsonOut& o, int64_t rol, const app::pedidos::Item& i) {
  const std::string des_servico = pedido::descricao(Conjunto::TipoServico, i.flg_tipo_servico);
  const std::string des_etapa = etapas::rotulo(i.flg_etapa);
  http::JsonFields f;
  f.number("rol", rol)
      .number("item", i.item)
      .number("codProduto", i.cod_produto.value_or(0))
      .text("desProduto", i.des_produto)
      .text("nome", i.des_produto)
      .text("marca", i.marca)
      .text("cor", i.cor)
      .text("descricaoCor", i.descricao_cor)
      .text("urlFoto", i.url_foto)
      .text("flgTipoServico", i.flg_tipo_servico)
      .text("desFlgTipoServico", des_servico)
      .number("preco", domain::reais_valor(i.preco_cents))
      .number("quantidade", i.quantidade)
      .text("flgEtapa", i.flg_etapa)
      .text("desFlgEtapa", des_etapa)
      .text("isActive", i.is_active);
  // Lines without a weight or a price per kilo keep both keys with null, so the shape of a line
  // does not vary.
  if (i.peso)
    f.number("peso", *i.peso);
  else
    f.null("peso");
  if (i.preco_kg_cents)
    f.number("precoKg", domain::reais_valor(*i.preco_kg_cents));
  else
    f.null("precoKg");
  f.write(o);
}

}  // namespace

void escrever_pedido(http::JsonOut& o, const app::pedidos::Pedido& r) {
  // Declared outside the lambda below because the nested writer may be called at f.write, after
  // that lambda has returned.
  const auto cliente = [&](http::JsonOut& out) { escrever_cliente_copiado(out, r); };
  escrever_campos(o, r, [&](http::JsonFields& f) { f.nested("cliente", cliente); });
}

void escrever_detalhe(http::JsonOut& o, const app::pedidos::Detalhe& d) {
  const int64_t rol = d.pedido.rol;
  const auto itens = [&](http::JsonOut& out) {
    out.raw("[");
    // The comma goes before each line except the first, so an order without lines gives "[]".
    for (size_t k = 0; k < d.itens.size(); ++k) {
      if (k) out.raw(",");
      escrever_item(out, rol, d.itens[k]);
    }
    out.raw("]");
  };
  const auto cliente_curto = [&](http::JsonOut& out) { escrever_cliente_copiado(out, d.pedido); };
  // The customer's record, when it is still there, in place of the name copied into the order.
  std::string cliente;
  // The record is rendered into a string that lives until escrever_campos has finished, and is
  // then inserted as ready text. Exactly one of the two branches below writes the key "cliente";
  // without a record, the code and name copied into the order take its place.
  if (d.cliente) {
    http::JsonOut c(cliente);
    c.json(clientes::cliente_json(*d.cliente));
  }
  escrever_campos(o, d.pedido, [&](http::JsonFields& f) {
    f.nested("lstProdutos", itens);
    if (d.cliente)
      f.raw("cliente", cliente);
    else
      f.nested("cliente", cliente_curto);
  });
}

// Goes through text and back, which costs a parse but leaves escrever_pedido as the single place
// that defines the fields.
json pedido_json(const app::pedidos::Pedido& r) {
  std::string s;
  http::JsonOut o(s);
  escrever_pedido(o, r);
  return json::parse(s);
}

json detalhe_json(const app::pedidos::Detalhe& d) {
  std::string s;
  http::JsonOut o(s);
  escrever_detalhe(o, d);
  return json::parse(s);
}

// Works in milliseconds, so the parsed seconds are multiplied by 1000. A date that does not parse
// is treated as happening now, which leaves no time elapsed; agoraMs comes from the caller so that
// a whole list shares one instant.
void momento(json& e, const std::string& iso, int64_t agoraMs, const timeline::OffsetFn& fuso) {
  auto t = domain::parse_iso(iso);
  int64_t ms = t ? t->time_since_epoch().count() * 1000 : agoraMs;
  e["dataFormatada"] = timeline::dataFormatada(ms, fuso);
  e["horasDesdeAlteracao"] = timeline::horasDesde(ms, agoraMs);
}

}  // namespace tw::api::pedidos
