#include "api/pedidos_json.h"

#include "api/clientes.h"
#include "domain/clock.h"
#include "domain/etapas.h"
#include "domain/money.h"
#include "domain/pedido.h"

namespace tw::api::pedidos {

using pedido::Conjunto;

namespace {
json opt_text(const std::optional<std::string>& v) { return v ? json(*v) : json(nullptr); }
json opt_num(const std::optional<int64_t>& v) { return v ? json(*v) : json(nullptr); }
}  // namespace

json pedido_json(const app::pedidos::Pedido& r) {
  const auto &sp = r.flg_situacao_pedido, &pg = r.flg_situacao_pagamento, &fe = r.flg_forma_entrega;
  auto total = domain::reais(r.valor_total_cents);
  return {{"rol", r.rol},
          {"codCliente", r.cod_cliente},
          {"nomeCliente", r.nome_cliente},
          {"cliente", {{"codCliente", r.cod_cliente}, {"nome", r.nome_cliente}}},
          {"codEndereco", opt_num(r.cod_endereco)},
          {"codTabelacao", opt_num(r.cod_tabelacao)},
          {"valorTotal", total},
          {"valor", total},
          {"dtaEmissao", r.dta_emissao},
          {"dtaPrazo", opt_text(r.dta_prazo)},
          {"dtaConclusao", opt_text(r.dta_conclusao)},
          {"flgSituacaoPedido", sp},
          {"desFlgSituacaoPedido", pedido::descricao(Conjunto::SituacaoPedido, sp)},
          {"flgSituacaoPagamento", pg},
          {"desFlgSituacaoPagamento", pedido::descricao(Conjunto::SituacaoPagamento, pg)},
          {"flgFormaEntrega", fe},
          {"desFlgFormaEntrega", pedido::descricao(Conjunto::FormaEntrega, fe)},
          {"observacao", r.observacao},
          {"isActive", r.is_active},
          {"createdAt", r.created_at},
          {"createdBy", r.created_by},
          {"updatedAt", r.updated_at},
          {"updatedBy", r.updated_by}};
}

json detalhe_json(const app::pedidos::Detalhe& d) {
  json p = pedido_json(d.pedido);
  const int64_t rol = d.pedido.rol;
  json itens = json::array();
  for (auto& i : d.itens) {
    itens.push_back({{"rol", rol},
                     {"item", i.item},
                     {"codProduto", i.cod_produto.value_or(0)},
                     {"desProduto", i.des_produto},
                     {"nome", i.des_produto},
                     {"marca", i.marca},
                     {"cor", i.cor},
                     {"descricaoCor", i.descricao_cor},
                     {"urlFoto", i.url_foto},
                     {"flgTipoServico", i.flg_tipo_servico},
                     {"desFlgTipoServico", pedido::descricao(Conjunto::TipoServico, i.flg_tipo_servico)},
                     {"preco", domain::reais(i.preco_cents)},
                     {"quantidade", i.quantidade},
                     {"peso", i.peso ? json(*i.peso) : json(nullptr)},
                     {"precoKg", i.preco_kg_cents ? domain::reais(*i.preco_kg_cents) : json(nullptr)},
                     {"flgEtapa", i.flg_etapa},
                     {"desFlgEtapa", etapas::rotulo(i.flg_etapa)},
                     {"isActive", i.is_active}});
  }
  p["lstProdutos"] = itens;
  if (d.cliente) p["cliente"] = clientes::cliente_json(*d.cliente);
  return p;
}

void momento(json& e, const std::string& iso, int64_t agoraMs, const timeline::OffsetFn& fuso) {
  auto t = domain::parse_iso(iso);
  int64_t ms = t ? t->time_since_epoch().count() * 1000 : agoraMs;
  e["dataFormatada"] = timeline::dataFormatada(ms, fuso);
  e["horasDesdeAlteracao"] = timeline::horasDesde(ms, agoraMs);
}

}  // namespace tw::api::pedidos
