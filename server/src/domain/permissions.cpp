#include "domain/permissions.h"

namespace tw::domain {

const std::vector<Page>& page_catalogue() {
  static const std::vector<Page> pages = {
      {1, 1, "Access Control", "Dashboard", "Dashboard"},
      {2, 1, "Access Control", "Usuários", "Usuarios"},
      {3, 1, "Access Control", "Configurações", "Config"},
      {4, 1, "Access Control", "Permissões", "Permissoes"},
      {5, 2, "Wash", "Clientes", "Clientes"},
      {6, 2, "Wash", "Novo Pedido", "NovoPedido"},
      {7, 2, "Wash", "Pedidos", "Pedidos"},
      {8, 2, "Wash", "Produtos", "Produtos"},
      {9, 2, "Wash", "Tabelas de Preço", "Tabelacoes"},
      {10, 2, "Wash", "Painel de Produção", "PainelProducao"},
      {11, 2, "Wash", "Conferência", "Conferencia"},
      {12, 2, "Wash", "Pagamentos", "Pagamentos"},
  };
  return pages;
}

const Page* find_page(int cod) {
  for (auto& p : page_catalogue())
    if (p.cod_pagina == cod) return &p;
  return nullptr;
}

const Page* find_page_by_name(std::string_view name) {
  for (auto& p : page_catalogue())
    if (p.des_pagina == name) return &p;
  return nullptr;
}

namespace {
constexpr Level Q = Level::View;
constexpr Level E = Level::Edit;
constexpr auto PUB = RouteAccess::Public;
constexpr auto SES = RouteAccess::Session;
constexpr auto PG = RouteAccess::Pages;

// Page names, spelled once.
constexpr std::string_view Dashboard = "Dashboard", Usuarios = "Usuários", Config = "Configurações",
                           Permissoes = "Permissões", Clientes = "Clientes", NovoPedido = "Novo Pedido",
                           Pedidos = "Pedidos", Produtos = "Produtos", Tabelas = "Tabelas de Preço",
                           Painel = "Painel de Produção", Conferencia = "Conferência",
                           Pagamentos = "Pagamentos";
}  // namespace

// Every route of the service. A read needs Q or E on one listed page, a write E, except where a
// screen legitimately needs more: intake reads the catalogue and creates customers, order details
// read payments and the company record (receipt), the charge dialog is opened from intake, the
// orders list and order details, the conference moves lines to "P" with view access only
// (conditional: the handler refuses any other stage for such a caller), and the customers screen
// adds balance with view access.
const std::vector<RouteRule>& route_rules() {
  static const std::vector<RouteRule> rules = {
      // Session
      {"POST", "/api/Auth/v1/login", PUB, {}},
      {"POST", "/api/Auth/v1/refresh", PUB, {}},
      {"POST", "/api/Auth/v1/logout", PUB, {}},
      {"GET", "/api/Auth/v1/validate", SES, {}},
      // Which program answers on this port (the launcher's check)
      {"GET", "/api/health", PUB, {}},

      // Users, own record, permissions (own permissions: handler lets any user read them)
      {"GET", "/api/Usuarios/v1", PG, {{Usuarios, Q}, {Permissoes, Q}}},
      {"POST", "/api/Usuarios/v1", PG, {{Usuarios, E}}},
      {"GET", "/api/Usuarios/v1/me", SES, {}},
      {"PUT", "/api/Usuarios/v1/me", SES, {}},
      {"GET", "/api/Usuarios/v1/{id}", PG, {{Usuarios, Q}, {Permissoes, Q}}},
      {"PUT", "/api/Usuarios/v1/{id}", PG, {{Usuarios, E}}},
      {"DELETE", "/api/Usuarios/v1/{id}", PG, {{Usuarios, E}}},
      {"GET", "/api/Permissoes/v1", SES, {}},
      {"PUT", "/api/Permissoes/v1/{id}", PG, {{Usuarios, E}, {Permissoes, E}}},

      // Company record (order details print it on the receipt)
      {"GET", "/api/Config/v1/empresa", PG, {{Config, Q}, {Pedidos, Q}, {NovoPedido, Q}}},
      {"PUT", "/api/Config/v1/empresa", PG, {{Config, E}}},

      // Upload (product pictures, intake line photos) and the files it serves (public: opaque names)
      {"POST", "/api/Storage/upload", PG, {{Produtos, E}, {NovoPedido, E}, {Pedidos, E}}},
      {"GET", "/api/Storage/arquivos/{empresa}/{nome}", PUB, {}},

      // Customers (intake finds and creates them; the charge dialog adds balance)
      {"GET", "/api/Clientes/v1", PG, {{Clientes, Q}, {NovoPedido, Q}, {Pedidos, Q}, {Pagamentos, Q}}},
      {"POST", "/api/Clientes/v1", PG, {{Clientes, E}, {NovoPedido, E}}},
      {"GET", "/api/Clientes/v1/queryForFilter", PG, {{Clientes, Q}, {NovoPedido, Q}, {Pedidos, Q}, {Pagamentos, Q}}},
      {"GET", "/api/Clientes/v1/{id}", PG, {{Clientes, Q}, {NovoPedido, Q}, {Pedidos, Q}, {Pagamentos, Q}}},
      {"PUT", "/api/Clientes/v1/{id}", PG, {{Clientes, E}, {NovoPedido, E}}},
      {"DELETE", "/api/Clientes/v1/{id}", PG, {{Clientes, E}}},
      // Adding balance is offered to everyone who sees the customers screen; it changes no record
      // by hand: the handler only raises the balance and records the top-up as a transaction.
      {"POST", "/api/Clientes/v1/{id}/adicionar-saldo", PG, {{Clientes, Q}, {Pagamentos, E}}},

      // Products (intake searches them; price tables list them)
      {"GET", "/api/Produtos/v1", PG, {{Produtos, Q}, {NovoPedido, Q}, {Tabelas, Q}}},
      {"POST", "/api/Produtos/v1", PG, {{Produtos, E}}},
      {"GET", "/api/Produtos/v1/{id}", PG, {{Produtos, Q}, {NovoPedido, Q}, {Tabelas, Q}}},
      {"PUT", "/api/Produtos/v1/{id}", PG, {{Produtos, E}}},
      {"DELETE", "/api/Produtos/v1/{id}", PG, {{Produtos, E}}},

      // Price tables (intake prices lines; the customer dialog links tables)
      {"GET", "/api/Tabelacoes/v1", PG, {{Tabelas, Q}, {NovoPedido, Q}, {Clientes, Q}}},
      {"POST", "/api/Tabelacoes/v1", PG, {{Tabelas, E}}},
      {"GET", "/api/Tabelacoes/v1/queryForFilter", PG, {{Tabelas, Q}, {NovoPedido, Q}, {Clientes, Q}}},
      {"GET", "/api/Tabelacoes/v1/{id}", PG, {{Tabelas, Q}, {NovoPedido, Q}, {Clientes, Q}}},
      {"PUT", "/api/Tabelacoes/v1/{id}", PG, {{Tabelas, E}}},
      {"DELETE", "/api/Tabelacoes/v1/{id}", PG, {{Tabelas, E}}},
      {"POST", "/api/Tabelacoes/v1/AtualizarProdutos/{id}", PG, {{Tabelas, E}}},

      // Orders
      {"GET", "/api/Pedidos/v1", PG, {{Pedidos, Q}, {Painel, Q}, {Conferencia, Q}, {Dashboard, Q}, {Pagamentos, Q}}},
      {"POST", "/api/Pedidos/v1", PG, {{NovoPedido, E}}},
      {"GET", "/api/Pedidos/v1/proximoRol", PG, {{NovoPedido, Q}, {Pedidos, Q}}},
      {"GET", "/api/Pedidos/v1/{id}", PG, {{Pedidos, Q}, {NovoPedido, Q}, {Painel, Q}, {Conferencia, Q}, {Pagamentos, Q}}},
      {"PUT", "/api/Pedidos/v1/{id}", PG, {{Pedidos, E}}},
      {"DELETE", "/api/Pedidos/v1/{id}", PG, {{Pedidos, E}}},
      // The transactions screen opens an order's details read-only: its deliveries, timeline and
      // history load for a "Pagamentos" reader too (the order's writes stay with "Pedidos").
      {"GET", "/api/Pedidos/v1/{id}/entregas", PG, {{Pedidos, Q}, {Pagamentos, Q}}},
      {"GET", "/api/Pedidos/v1/obterTimelineResumida/{id}", PG, {{Pedidos, Q}, {Pagamentos, Q}}},
      {"GET", "/api/Pedidos/v1/obterHistoricoPedido/{id}", PG, {{Pedidos, Q}, {Pagamentos, Q}}},
      {"PATCH", "/api/Pedidos/v1/{id}/status", PG, {{Pedidos, E}, {Conferencia, E}}},
      {"PATCH", "/api/Pedidos/v1/{id}/delivery", PG, {{Pedidos, E}}},
      {"PATCH", "/api/Pedidos/v1/{id}/payment", PG, {{Pedidos, E}, {NovoPedido, E}, {Pagamentos, E}}},

      // Order lines and production stages
      {"PATCH", "/api/PedidosProdutos/v1/{id}/item/{item}/etapa", PG,
       {{Painel, E}, {Pedidos, E}, {Conferencia, E}, {Conferencia, Q, true}}},
      {"PATCH", "/api/PedidosProdutos/v1/{id}/etapa", PG, {{Painel, E}, {Pedidos, E}}},
      {"GET", "/api/PedidosProdutos/v1/{id}/item/{item}/historico", PG, {{Pedidos, Q}, {Painel, Q}, {Conferencia, Q}}},
      {"GET", "/api/PedidosProdutos/v1/{id}/historico", PG, {{Pedidos, Q}, {Painel, Q}, {Conferencia, Q}}},
      {"GET", "/api/PedidosProdutos/v1/etapas/config", PG,
       {{Pedidos, Q}, {Painel, Q}, {Conferencia, Q}, {NovoPedido, Q}}},

      // Intake drafts
      {"POST", "/api/PedidoDrafts/v1", PG, {{NovoPedido, E}}},
      {"GET", "/api/PedidoDrafts/v1/{id}", PG, {{NovoPedido, Q}}},
      {"PUT", "/api/PedidoDrafts/v1/{id}", PG, {{NovoPedido, E}}},
      {"DELETE", "/api/PedidoDrafts/v1/{id}", PG, {{NovoPedido, E}}},

      // Dashboard
      {"GET", "/api/Dashboard/v1/resumo", PG, {{Dashboard, Q}}},

      // Payments (charge dialog from intake, orders list and order details; details read them)
      {"GET", "/api/Pagamentos/v1", PG, {{Pagamentos, Q}}},
      {"POST", "/api/Pagamentos/v1/cobrar", PG, {{Pagamentos, E}, {Pedidos, E}, {NovoPedido, E}}},
      {"GET", "/api/Pagamentos/v1/status/{id}", PG, {{Pagamentos, Q}, {Pedidos, Q}, {NovoPedido, Q}}},
      {"GET", "/api/Pagamentos/v1/pedido/{id}", PG, {{Pagamentos, Q}, {Pedidos, Q}, {NovoPedido, Q}}},
      {"POST", "/api/Pagamentos/v1/estornar/{id}", PG, {{Pagamentos, E}}},
      {"POST", "/api/Pagamentos/v1/registrar-manual", PG, {{Pagamentos, E}, {Pedidos, E}, {NovoPedido, E}}},
      // The PIX provider's confirmation: no session, authenticated by the shared secret
      {"POST", "/api/Pagamentos/v1/webhook", PUB, {}},
  };
  return rules;
}

const RouteRule* find_rule(std::string_view method, std::string_view pattern) {
  for (auto& r : route_rules())
    if (r.method == method && r.pattern == pattern) return &r;
  return nullptr;
}

Level level_of(char flag) {
  switch (flag) {
    case 'E': return Level::Edit;
    case 'Q': case 'Y': return Level::View;
    default: return Level::None;
  }
}

Decision decide(const RouteRule& rule, const std::map<int, char>& flags) {
  if (rule.access != RouteAccess::Pages) return Decision::Allow;
  bool conditional = false;
  for (auto& g : rule.grants) {
    const Page* p = find_page_by_name(g.page);
    if (!p) continue;
    auto it = flags.find(p->cod_pagina);
    Level have = it == flags.end() ? Level::None : level_of(it->second);
    if (have >= g.need) {
      if (!g.conditional) return Decision::Allow;
      conditional = true;
    }
  }
  return conditional ? Decision::AllowConditional : Decision::Deny;
}

}  // namespace tw::domain
