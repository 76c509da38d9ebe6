// The permissions declared beside the routes, read back from the registry of the whole server.
#include <gtest/gtest.h>

#include "http/api.h"
#include "http/server.h"

using namespace tw::domain;

namespace {
// Compares the pattern as declared, with {id} as plain text, so a real path such as
// /api/Clientes/v1/7 finds nothing. The pointer refers to the registry's own element and is null
// when no route has both method and pattern.
const tw::http::RouteDef* route(std::string_view method, std::string_view pattern) {
  for (auto& d : tw::http::route_registry())
    if (d.method == method && d.pattern == pattern) return &d;
  return nullptr;
}
}  // namespace

TEST(Routes, EveryDeclarationHoldsAndWritesNeedEdit) {
  // Comparing with an empty list, rather than testing for emptiness, makes a failure print each
  // faulty route with its reason.
  EXPECT_EQ(tw::http::route_faults(), std::vector<std::string>{});
  for (auto& d : tw::http::route_registry()) {
    // Checks both directions: page access without grants fails, and so do grants on a route whose
    // access is of another kind.
    EXPECT_EQ(d.permission.access == RouteAccess::Pages, !d.permission.grants.empty()) << d.pattern;
    for (auto& g : d.permission.grants) {
      // Writes need edit, except the one conditional grant the handler narrows down and the
      // top-up, which every user of the customers screen may make.
      const bool topUp = d.pattern == "/api/Clientes/v1/{id}/adicionar-saldo" && g.page == acesso::Clientes;
      // Applies to each grant separately, so one page with edit does not excuse another page on
      // the same route that needs less.
      if (d.method != "GET" && !g.conditional && !topUp)
        EXPECT_EQ(g.need, Access::Edit) << d.method << " " << d.pattern;
    }
  }
}

TEST(Routes, WhoReachesWhat) {
  // The lookup result is dereferenced unchecked, so a name used below must match a page exactly,
  // accents included.
  auto cod = [](const char* page) { return find_page_by_name(page)->cod_pagina; };
  // One caller and the answer expected for them. The flags map page codes to letters in the same
  // form dispatch builds from the user's stored flags; a page left out is one the caller has no
  // flag for. The last top-up case shows that E on Pedidos does not make up for N on Clientes.
  struct Case {
    const char *method, *pattern;
    std::map<int, char> flags;
    // AllowConditional is kept apart from Allow because dispatch then sets conditional_grant for
    // the handler, and the fast path refuses to answer from memory.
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
      {"PATCH",
       "/api/PedidosProdutos/v1/{id}/item/{item}/etapa",
       {{cod("Conferência"), 'Q'}},
       Decision::AllowConditional},
      {"PATCH", "/api/PedidosProdutos/v1/{id}/item/{item}/etapa", {{cod("Conferência"), 'E'}}, Decision::Allow},
      {"PATCH", "/api/PedidosProdutos/v1/{id}/item/{item}/etapa", {{cod("Painel de Produção"), 'E'}}, Decision::Allow},
      {"PATCH", "/api/Pedidos/v1/{id}/status", {{cod("Conferência"), 'Q'}}, Decision::Deny},  // finalising needs E
      {"GET", "/api/Dashboard/v1/resumo", {{cod("Dashboard"), 'Y'}}, Decision::Allow},
      {"PUT", "/api/Permissoes/v1/{id}", {{cod("Permissões"), 'E'}}, Decision::Allow},
      {"PUT", "/api/Permissoes/v1/{id}", {{cod("Usuários"), 'Q'}}, Decision::Deny},
      {"GET", "/api/Usuarios/v1/me", {}, Decision::Allow},
      {"POST", "/api/Clientes/v1/{id}/adicionar-saldo", {{cod("Clientes"), 'Q'}}, Decision::Allow},
      {"POST", "/api/Clientes/v1/{id}/adicionar-saldo", {{cod("Pagamentos"), 'Q'}}, Decision::Deny},
      {"POST",
       "/api/Clientes/v1/{id}/adicionar-saldo",
       {{cod("Clientes"), 'N'}, {cod("Pedidos"), 'E'}},
       Decision::Deny},
  };
  for (auto& c : cases) {
    auto* r = route(c.method, c.pattern);
    // Must be an assertion that stops the test, since the next line dereferences the pointer;
    // cases after a missing route are not run.
    ASSERT_NE(r, nullptr) << c.pattern;
    // Calls the same decision function as dispatch, on the registered permission, so no session,
    // database or handler is needed. A mismatch is reported and the remaining cases still run.
    EXPECT_EQ(decide(r->permission, c.flags), c.expected) << c.method << " " << c.pattern;
  }
}
