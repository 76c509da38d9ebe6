#include "domain/permissions.h"

#include <gtest/gtest.h>

#include <set>

#include "http/api.h"
#include "http/server.h"

using namespace tw::domain;

TEST(PermissionMap, CoversEveryRegisteredRouteAndNamesRealPages) {
  EXPECT_EQ(tw::http::unmapped_routes(), std::vector<std::string>{});
  std::set<std::string> seen;
  for (auto& r : route_rules()) {
    EXPECT_TRUE(seen.insert(std::string(r.method) + " " + std::string(r.pattern)).second) << r.pattern;
    EXPECT_EQ(r.access == RouteAccess::Pages, !r.grants.empty()) << r.pattern;
    for (auto& g : r.grants) {
      EXPECT_NE(find_page_by_name(g.page), nullptr) << g.page;
      // Writes need edit, except the one conditional grant the handler narrows down and the
      // top-up, which every user of the customers screen may make.
      const bool topUp = r.pattern == "/api/Clientes/v1/{id}/adicionar-saldo" && g.page == "Clientes";
      if (r.method != "GET" && !g.conditional && !topUp) EXPECT_EQ(g.need, Level::Edit) << r.method << " " << r.pattern;
    }
  }
}

TEST(PermissionMap, Decisions) {
  auto cod = [](const char* page) { return find_page_by_name(page)->cod_pagina; };
  struct Case {
    const char *method, *pattern;
    std::map<int, char> flags;
    Decision expected;
  } cases[] = {
      {"GET", "/api/Clientes/v1", {{cod("Clientes"), 'Q'}}, Decision::Allow},
      {"GET", "/api/Clientes/v1", {{cod("Novo Pedido"), 'Q'}}, Decision::Allow},  // intake reads customers
      {"GET", "/api/Clientes/v1", {{cod("Clientes"), 'N'}}, Decision::Deny},
      {"POST", "/api/Clientes/v1", {{cod("Clientes"), 'Q'}}, Decision::Deny},
      {"POST", "/api/Clientes/v1", {{cod("Novo Pedido"), 'E'}}, Decision::Allow},  // intake creates customers
      {"GET", "/api/Produtos/v1", {{cod("Novo Pedido"), 'Q'}}, Decision::Allow},
      {"GET", "/api/Tabelacoes/v1/{id}", {{cod("Novo Pedido"), 'E'}}, Decision::Allow},
      {"PUT", "/api/Produtos/v1/{id}", {{cod("Produtos"), 'Q'}}, Decision::Deny},
      {"GET", "/api/Pagamentos/v1/pedido/{id}", {{cod("Pedidos"), 'Q'}}, Decision::Allow},  // order details
      {"GET", "/api/Pagamentos/v1", {{cod("Pedidos"), 'E'}}, Decision::Deny},
      // Transactions screen: order details read-only
      {"GET", "/api/Pedidos/v1/obterTimelineResumida/{id}", {{cod("Pagamentos"), 'Q'}}, Decision::Allow},
      {"GET", "/api/Pedidos/v1/{id}/entregas", {{cod("Pagamentos"), 'Q'}}, Decision::Allow},
      {"PATCH", "/api/Pedidos/v1/{id}/delivery", {{cod("Pagamentos"), 'E'}}, Decision::Deny},
      {"PATCH", "/api/Pedidos/v1/{id}/status", {{cod("Pagamentos"), 'E'}}, Decision::Deny},
      {"PATCH", "/api/PedidosProdutos/v1/{id}/item/{item}/etapa", {{cod("Conferência"), 'Q'}}, Decision::AllowConditional},
      {"PATCH", "/api/PedidosProdutos/v1/{id}/item/{item}/etapa", {{cod("Conferência"), 'E'}}, Decision::Allow},
      {"PATCH", "/api/PedidosProdutos/v1/{id}/item/{item}/etapa", {{cod("Painel de Produção"), 'E'}}, Decision::Allow},
      {"PATCH", "/api/Pedidos/v1/{id}/status", {{cod("Conferência"), 'Q'}}, Decision::Deny},  // finalising needs E
      {"GET", "/api/Dashboard/v1/resumo", {{cod("Dashboard"), 'Y'}}, Decision::Allow},
      {"PUT", "/api/Permissoes/v1/{id}", {{cod("Permissões"), 'E'}}, Decision::Allow},
      {"PUT", "/api/Permissoes/v1/{id}", {{cod("Usuários"), 'Q'}}, Decision::Deny},
      {"GET", "/api/Usuarios/v1/me", {}, Decision::Allow},
      {"POST", "/api/Clientes/v1/{id}/adicionar-saldo", {{cod("Clientes"), 'Q'}}, Decision::Allow},
      {"POST", "/api/Clientes/v1/{id}/adicionar-saldo", {{cod("Pagamentos"), 'Q'}}, Decision::Deny},
      {"POST", "/api/Clientes/v1/{id}/adicionar-saldo", {{cod("Clientes"), 'N'}, {cod("Pedidos"), 'E'}}, Decision::Deny},
  };
  for (auto& c : cases) {
    const RouteRule* r = find_rule(c.method, c.pattern);
    ASSERT_NE(r, nullptr) << c.pattern;
    EXPECT_EQ(decide(*r, c.flags), c.expected) << c.method << " " << c.pattern;
  }
}
