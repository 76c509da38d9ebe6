// /api/Produtos/v1: the garments and items the shop handles.
#include <map>

#include "api/ator.h"
#include "app/produtos.h"
#include "domain/money.h"
#include "domain/texto.h"
#include "http/api.h"

namespace tw::api::produtos {
namespace {

using http::Ctx;
using http::json;
namespace caso = app::produtos;

// Lists, reads, creates, changes and deletes a company's products over HTTP. Writes read the body
// through ler and pass the result to the use case with the acting user; reads pass the company id
// instead. Products go out through one JSON shape, in which a missing standard price is null,
// distinct from a price of zero.
json produto_json(const caso::Produto& p) {
  return {{"codProduto", p.cod_produto},
          {"desProduto", p.des_produto},
          {"precoPadrao", p.preco_padrao_cents ? domain::reais(*p.preco_padrao_cents) : json(nullptr)},
          {"urlImagem", p.url_imagem},
          {"marca", p.marca},
          {"isActive", p.is_active},
          {"createdAt", p.created_at},
          {"updatedAt", p.updated_at},
          {"updatedBy", p.updated_by}};
}

// Shared by create and update, so both apply the same field rules. The refusal must be handled
// before valor is dereferenced, as a refused body may carry no value.
catalogo::Produto ler(const Ctx& c) {
  auto lido = catalogo::lerProduto(c.body_object());
  if (lido.recusa) http::refuse(*lido.recusa);
  return *lido.valor;
}

void listar(Ctx& c) {
  // Keys are the sort names a client may send, values the SQL they stand for. LOWER makes the name
  // order ignore case.
  static const std::map<std::string, std::string> ordem = {{"codProduto", "cod_produto"},
                                                           {"desProduto", "LOWER(des_produto)"},
                                                           {"precoPadrao", "preco_padrao_cents"},
                                                           {"isActive", "is_active"},
                                                           {"createdAt", "created_at"}};
  auto q = http::parse_list_query(c, ordem);
  store::produtos::Filtro f{q.filter, domain::trim(c.query("desProduto")), c.query("isActive")};
  // Filter and paging both go to the use case, so the items come back ready to send, with no
  // slicing here.
  auto pagina = caso::listar(c.db(), c.empresa_id, f, q.paging("cod_produto ASC", "cod_produto"));
  json items = json::array();
  for (auto& p : pagina.itens) items.push_back(produto_json(p));
  http::send_page(c, items, pagina.total, q);
}

void por_id(Ctx& c) {
  // A single product is still wrapped in an array, as in the create and update answers, so clients
  // read element 0.
  c.ok(json::array({produto_json(http::take(caso::obter(c.db(), c.empresa_id, c.param_i64("id"))))}));
}

void criar(Ctx& c) {
  auto p = ler(c);
  c.created(json::array({produto_json(http::take(caso::criar(c.db(), ator(c), p)))}), "Produto criado com sucesso");
}

void atualizar(Ctx& c) {
  // The path id is read before the body, so a problem with the id is met first.
  int64_t cod = c.param_i64("id");
  auto p = ler(c);
  c.ok(json::array({produto_json(http::take(caso::alterar(c.db(), ator(c), cod, p)))}),
       "Produto atualizado com sucesso");
}

void excluir(Ctx& c) {
  http::take(caso::excluir(c.db(), ator(c), c.param_i64("id")));
  c.message("Produto excluído com sucesso");
}

using namespace tw::domain::acesso;
// Both reads also list the order and price table pages, which need products to choose from; the
// writes name editar(Produtos) alone.
const http::Routes rotas{{
    {"GET", "/api/Produtos/v1", paginas({ver(Produtos), ver(NovoPedido), ver(Tabelas)}), listar},
    {"POST", "/api/Produtos/v1", paginas({editar(Produtos)}), criar},
    {"GET", "/api/Produtos/v1/{id}", paginas({ver(Produtos), ver(NovoPedido), ver(Tabelas)}), por_id},
    {"PUT", "/api/Produtos/v1/{id}", paginas({editar(Produtos)}), atualizar},
    {"DELETE", "/api/Produtos/v1/{id}", paginas({editar(Produtos)}), excluir},
}};

}  // namespace
}  // namespace tw::api::produtos
