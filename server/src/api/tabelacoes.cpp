// /api/Tabelacoes/v1: price tables and the price of each product under them.
#include <map>

#include "api/ator.h"
#include "app/tabelacoes.h"
#include "domain/money.h"
#include "domain/texto.h"
#include "http/api.h"

namespace tw::api::tabelacoes {
namespace {

using http::Ctx;
using http::json;
namespace caso = app::tabelacoes;

// Serves price tables and the product prices held under each one. Lists carry just the table's own
// fields, while reading, creating or changing a table answers with its product prices too. Bodies
// are parsed by the catalogo readers, whose refusals end the request before the use case runs.
// Prices are held in cents and converted on the way out, a missing one becoming null rather than
// zero.
json opt_reais(const std::optional<int64_t>& cents) { return cents ? domain::reais(*cents) : json(nullptr); }

// The fields common to the list and the full answer. Only "C" is labelled "Crédito"; every other
// flgTipo value gets "Avulso", so a new type would need its own label here.
json tabela_json(const caso::Tabela& t) {
  return {{"codTabelacao", t.cod_tabelacao},
          {"desTabelacao", t.des_tabelacao},
          {"flgTipo", t.flg_tipo},
          {"desFlgTipo", t.flg_tipo == "C" ? "Crédito" : "Avulso"},
          {"precoTotalKg", opt_reais(t.preco_total_kg_cents)},
          {"observacao", t.observacao},
          {"isActive", t.is_active},
          {"createdAt", t.created_at},
          {"updatedAt", t.updated_at},
          {"updatedBy", t.updated_by}};
}

// The table with its product prices.
json completa_json(const caso::Tabela& t) {
  // Built on the list shape, so a field added to tabela_json appears in both answers.
  json j = tabela_json(t);
  // Starts as an explicit array: a default json value is null, and a table without products must
  // give [] to clients that loop over it.
  json lst = json::array();
  for (auto& p : t.produtos)
    lst.push_back({{"codTabelacao", t.cod_tabelacao},
                   {"codProduto", p.cod_produto},
                   {"desProduto", p.des_produto},
                   {"precoTabelacao", domain::reais(p.preco_cents)},
                   {"precoPadrao", opt_reais(p.preco_padrao_cents)}});
  j["lstProdutos"] = lst;
  return j;
}

// Used by create and update alike. The refusal is tested first because valor may be empty when
// there is one.
catalogo::Tabelacao ler(const Ctx& c) {
  auto lido = catalogo::lerTabelacao(c.body_object());
  if (lido.recusa) http::refuse(*lido.recusa);
  return *lido.valor;
}

void listar(Ctx& c) {
  // Client sort names mapped to SQL expressions; the description is compared in lower case so
  // capitals do not split the order.
  static const std::map<std::string, std::string> ordem = {{"codTabelacao", "cod_tabelacao"},
                                                           {"desTabelacao", "LOWER(des_tabelacao)"},
                                                           {"precoTotalKg", "preco_total_kg_cents"},
                                                           {"flgTipo", "flg_tipo"},
                                                           {"isActive", "is_active"},
                                                           {"createdAt", "created_at"}};
  auto q = http::parse_list_query(c, ordem, 20);
  // The general filter wins, and "search" is read only when that filter is empty. With no filter
  // and search=" lavar ", the text used is "lavar".
  store::tabelacoes::Filtro f{q.filter.empty() ? domain::trim(c.query("search")) : q.filter, c.query("isActive"),
                              c.query("flgTipo")};
  auto pagina = caso::listar(c.db(), c.empresa_id, f, q.paging("cod_tabelacao ASC", "cod_tabelacao"));
  json items = json::array();
  // Uses the short form, without lstProdutos; a client that needs the prices asks for the table by
  // id.
  for (auto& t : pagina.itens) items.push_back(tabela_json(t));
  http::send_page(c, items, pagina.total, q);
}

// Answered bare: the intake and the products dialog read the table's fields at the top level.
void por_id(Ctx& c) { c.raw(200, completa_json(http::take(caso::obter(c.db(), c.empresa_id, c.param_i64("id"))))); }

void criar(Ctx& c) {
  auto t = ler(c);
  c.created(json::array({completa_json(http::take(caso::criar(c.db(), ator(c), t)))}),
            "Tabela de preço criada com sucesso");
}

void atualizar(Ctx& c) {
  // The id comes from the path and is kept apart from the parsed body, so it decides which table
  // is changed.
  int64_t cod = c.param_i64("id");
  auto t = ler(c);
  c.ok(json::array({completa_json(http::take(caso::alterar(c.db(), ator(c), cod, t)))}),
       "Tabela de preço atualizada com sucesso");
}

void excluir(Ctx& c) {
  http::take(caso::excluir(c.db(), ator(c), c.param_i64("id")));
  c.message("Tabela de preço excluída com sucesso");
}

// The rows sent are the table's whole product list.
void atualizar_produtos(Ctx& c) {
  int64_t cod = c.param_i64("id");
  // Takes the body in whatever JSON form it has and leaves lerPrecos to judge its shape. As the
  // list is replaced whole, a client changing one price must send the others as well.
  auto lido = catalogo::lerPrecos(c.body_any());
  if (lido.recusa) http::refuse(*lido.recusa);
  // Answers with the full table, so the client can redraw from the stored prices without a second
  // request.
  c.ok(json::array({completa_json(http::take(caso::trocar_precos(c.db(), ator(c), cod, *lido.valor)))}),
       "Produtos atualizados com sucesso");
}

// Feeds a picker with the tables from caso::ativas, with no paging. The same code goes out twice,
// as a number in recordId and as text in code: table 7 gives 7 and "7".
void filtro(Ctx& c) {
  json items = json::array();
  for (auto& t : caso::ativas(c.db(), c.empresa_id))
    items.push_back({{"recordId", t.cod_tabelacao},
                     {"code", std::to_string(t.cod_tabelacao)},
                     {"description", t.des_tabelacao},
                     {"details", t.flg_tipo}});
  c.ok(items);
}

using namespace tw::domain::acesso;
// queryForFilter stands ahead of {id}, whose pattern has the same number of segments. Reads also
// list the new order and client pages; writes name only editar(Tabelas).
const http::Routes rotas{{
    {"GET", "/api/Tabelacoes/v1", paginas({ver(Tabelas), ver(NovoPedido), ver(Clientes)}), listar},
    {"POST", "/api/Tabelacoes/v1", paginas({editar(Tabelas)}), criar},
    {"GET", "/api/Tabelacoes/v1/queryForFilter", paginas({ver(Tabelas), ver(NovoPedido), ver(Clientes)}), filtro},
    {"GET", "/api/Tabelacoes/v1/{id}", paginas({ver(Tabelas), ver(NovoPedido), ver(Clientes)}), por_id},
    {"PUT", "/api/Tabelacoes/v1/{id}", paginas({editar(Tabelas)}), atualizar},
    {"DELETE", "/api/Tabelacoes/v1/{id}", paginas({editar(Tabelas)}), excluir},
    {"POST", "/api/Tabelacoes/v1/AtualizarProdutos/{id}", paginas({editar(Tabelas)}), atualizar_produtos},
}};

}  // namespace
}  // namespace tw::api::tabelacoes
