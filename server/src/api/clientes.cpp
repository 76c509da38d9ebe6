// /api/Clientes/v1: customers with their addresses and price-table links.
#include "api/clientes.h"

#include "api/ator.h"
#include "app/clientes.h"
#include "domain/money.h"
#include "http/api.h"

namespace tw::api::clientes {

using http::Ctx;
using http::json;
namespace caso = app::clientes;

namespace {

// Holds the fields that the list rows and the full record share. listar sends this object as it is
// and completo_json adds to it, so a field added here shows up in both answers. The balance is
// kept in cents and passes through domain::reais on its way out.
json base_json(const store::clientes::Cliente& c) {
  return {{"codCliente", c.cod_cliente},
          {"nome", c.nome},
          {"flgTipoCliente", c.flg_tipo_cliente},
          {"cpf", c.cpf},
          {"cnpj", c.cnpj},
          {"dtaNascimento", c.dta_nascimento},
          {"telefone", c.telefone},
          {"celular", c.celular},
          {"email", c.email},
          {"creditos", domain::reais(c.creditos_cents)},
          {"isActive", c.is_active},
          {"createdAt", c.created_at},
          {"updatedAt", c.updated_at},
          {"updatedBy", c.updated_by}};
}

// Starts from base_json and adds the two child lists. The customer code is copied into each
// address and each table link, because those entries are built from rows that are read here
// without it.
json completo_json(const caso::Completo& c) {
  json j = base_json(c.cliente);
  const int64_t cod = c.cliente.cod_cliente;
  // Started as an explicit array so that a customer with no address answers []. A default json
  // value would go out as null.
  json ends = json::array();
  for (auto& e : c.enderecos)
    ends.push_back({{"codEndereco", e.cod_endereco},
                    {"codCliente", cod},
                    {"cep", e.cep},
                    {"logradouro", e.logradouro},
                    {"numero", e.numero},
                    {"bairro", e.bairro},
                    {"cidade", e.cidade},
                    {"uf", e.uf},
                    {"complemento", e.complemento},
                    {"flgEnderecoPadrao", e.flg_endereco_padrao},
                    {"isActive", e.is_active}});
  j["lstEnderecos"] = ends;
  json tabs = json::array();
  for (auto& t : c.tabelas)
    tabs.push_back({{"codCliente", cod},
                    {"codTabelacao", t.cod_tabelacao},
                    {"flgPadrao", t.flg_padrao},
                    {"desTabelacao", t.des_tabelacao},
                    {"flgTipo", t.flg_tipo}});
  j["lstTabelacoes"] = tabs;
  return j;
}

// Turns a request body into a customer or ends the request. The last line dereferences valor
// without a check, so it relies on http::refuse not returning.
catalogo::Cliente ler(const json& body) {
  auto lido = catalogo::lerCliente(body);
  if (lido.recusa) http::refuse(*lido.recusa);
  return *lido.valor;
}

// Tells a list that was sent from one that was left out. A missing key and a null both give false,
// while an empty list gives true: {"lstEnderecos": []} counts as sent, {"lstEnderecos": null} does
// not.
bool enviado(const json& body, const char* lista) { return body.contains(lista) && !body[lista].is_null(); }

void listar(Ctx& c) {
  // Sort names of the API on the left, SQL expressions on the right. The right side ends up in the
  // query as SQL text, so it must stay a literal. LOWER makes names and emails sort without regard
  // to case.
  static const std::map<std::string, std::string> ordem = {{"codCliente", "cod_cliente"},
                                                           {"nome", "LOWER(nome)"},
                                                           {"flgTipoCliente", "flg_tipo_cliente"},
                                                           {"cpf", "cpf"},
                                                           {"cnpj", "cnpj"},
                                                           {"email", "LOWER(email)"},
                                                           {"telefone", "telefone"},
                                                           {"celular", "celular"},
                                                           {"creditos", "creditos_cents"},
                                                           {"isActive", "is_active"},
                                                           {"createdAt", "created_at"},
                                                           {"dtaNascimento", "dta_nascimento"}};
  auto q = http::parse_list_query(c, ordem);
  store::clientes::Filtro f{q.filter, c.query("flgTipoCliente"), c.query("isActive")};
  // Names can repeat, so cod_cliente settles ties. Without it two equal names could change places
  // between pages and a row would be shown twice or skipped.
  auto pagina = caso::listar(c.db(), c.empresa_id, f, q.paging("LOWER(nome) ASC", "cod_cliente"));
  json items = json::array();
  for (auto& cli : pagina.itens) items.push_back(base_json(cli));
  http::send_page(c, items, pagina.total, q);
}

void por_id(Ctx& c) {
  // A single customer is still answered as an array of one element, as criar and atualizar do too.
  c.ok(json::array({completo_json(http::take(caso::obter(c.db(), c.empresa_id, c.param_i64("id"))))}));
}

void criar(Ctx& c) {
  auto cli = ler(c.body_object());
  c.created(json::array({completo_json(http::take(caso::criar(c.db(), ator(c), cli)))}), "Cliente criado com sucesso");
}

void atualizar(Ctx& c) {
  int64_t cod = c.param_i64("id");
  auto body = c.body_object();
  auto cli = ler(body);
  // The raw body is kept beside the parsed customer because the two flags are worked out from it:
  // they tell alterar which of the lists the request really carried.
  auto feito = caso::alterar(c.db(), ator(c), cod, cli, enviado(body, "lstEnderecos"), enviado(body, "lstTabelacoes"));
  c.ok(json::array({completo_json(http::take(std::move(feito)))}), "Cliente atualizado com sucesso");
}

void excluir(Ctx& c) {
  // take is called for a possible refusal alone; its value is dropped, and the success message is
  // reached when there was none.
  http::take(caso::excluir(c.db(), ator(c), c.param_i64("id")));
  c.message("Cliente excluído com sucesso");
}

void filtro(Ctx& c) {
  static const std::map<std::string, std::string> ordem = {
      {"description", "LOWER(nome)"}, {"code", "cod_cliente"}, {"recordId", "cod_cliente"}, {"details", "cpf"}};
  auto q = http::parse_list_query(c, ordem, 20);
  auto pagina = caso::buscar(c.db(), c.empresa_id, q.filter, q.paging("LOWER(nome) ASC", "cod_cliente"));
  json items = json::array();
  // A customer of type "J" shows the CNPJ as detail and any other type shows the CPF. The same
  // code is sent twice, as a number in recordId and as text in code.
  for (auto& cli : pagina.itens)
    items.push_back({{"recordId", cli.cod_cliente},
                     {"code", std::to_string(cli.cod_cliente)},
                     {"description", cli.nome},
                     {"details", cli.flg_tipo_cliente == "J" ? cli.cnpj : cli.cpf}});
  http::send_page(c, items, pagina.total, q);
}

// Intake finds and creates customers; order details and the charge dialog read them.
using namespace tw::domain::acesso;
// Nothing calls this object by name: its constructor runs during static initialization. Whoever
// may edit new orders can create and change customers, but deleting asks for edit rights on the
// customers page.
const http::Routes rotas{{
    {"GET", "/api/Clientes/v1", paginas({ver(Clientes), ver(NovoPedido), ver(Pedidos), ver(Pagamentos)}), listar},
    {"POST", "/api/Clientes/v1", paginas({editar(Clientes), editar(NovoPedido)}), criar},
    {"GET", "/api/Clientes/v1/queryForFilter", paginas({ver(Clientes), ver(NovoPedido), ver(Pedidos), ver(Pagamentos)}),
     filtro},
    {"GET", "/api/Clientes/v1/{id}", paginas({ver(Clientes), ver(NovoPedido), ver(Pedidos), ver(Pagamentos)}), por_id},
    {"PUT", "/api/Clientes/v1/{id}", paginas({editar(Clientes), editar(NovoPedido)}), atualizar},
    {"DELETE", "/api/Clientes/v1/{id}", paginas({editar(Clientes)}), excluir},
}};

}  // namespace

// completo_json lives in the unnamed namespace, so this is the way in for other code. It keeps an
// embedded customer identical to the one answered by id.
json cliente_json(const caso::Completo& c) { return completo_json(c); }

}  // namespace tw::api::clientes
