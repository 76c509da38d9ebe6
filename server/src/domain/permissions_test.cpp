/*
 * Checks what decide answers for given page flags and which declarations permission_fault reports.
 * The cases look up page numbers by name, so they survive a renumbering of the catalogue.
 */
#include "domain/permissions.h"

#include <gtest/gtest.h>

using namespace tw::domain;
using namespace tw::domain::acesso;

TEST(Permissions, Decisions) {
  // The page must be in the catalogue: an unknown name gives a null pointer here.
  auto cod = [](std::string_view page) { return find_page_by_name(page)->cod_pagina; };
  const Permission leitura = paginas({ver(Clientes), ver(NovoPedido)});
  const Permission escrita = paginas({editar(Clientes), editar(NovoPedido)});
  // 'Q' on Conferencia meets only the last grant and gives AllowConditional; 'E' meets the second
  // one too, and that full grant wins.
  const Permission conferencia = paginas({editar(Painel), editar(Conferencia), ver_condicional(Conferencia)});
  const Permission so_sessao = sessao(), livre = publica();
  struct Case {
    const char* what;
    // A reference, so the permissions are named locals that outlive the table.
    const Permission& permission;
    std::map<int, char> flags;
    Decision expected;
  } cases[] = {
      {"view grants a read", leitura, {{cod(Clientes), 'Q'}}, Decision::Allow},
      {"any listed page", leitura, {{cod(NovoPedido), 'E'}}, Decision::Allow},
      {"N is no access", leitura, {{cod(Clientes), 'N'}}, Decision::Deny},
      {"legacy Y reads as view", leitura, {{cod(Clientes), 'Y'}}, Decision::Allow},
      {"a page not listed", leitura, {{cod(Pedidos), 'E'}}, Decision::Deny},
      {"view is not edit", escrita, {{cod(Clientes), 'Q'}}, Decision::Deny},
      {"edit", escrita, {{cod(NovoPedido), 'E'}}, Decision::Allow},
      {"conditional only", conferencia, {{cod(Conferencia), 'Q'}}, Decision::AllowConditional},
      {"full beats conditional", conferencia, {{cod(Conferencia), 'E'}}, Decision::Allow},
      {"another full grant", conferencia, {{cod(Painel), 'E'}, {cod(Conferencia), 'Q'}}, Decision::Allow},
      {"session needs no page", so_sessao, {}, Decision::Allow},
      {"public", livre, {}, Decision::Allow},
  };
  for (auto& c : cases) EXPECT_EQ(decide(c.permission, c.flags), c.expected) << c.what;
}

// An empty grant list is a fault only when the route is decided by pages; a session route has none
// and passes.
TEST(Permissions, FaultsOfADeclaration) {
  EXPECT_EQ(permission_fault(paginas({ver(Produtos)})), "");
  EXPECT_EQ(permission_fault(sessao()), "");
  EXPECT_NE(permission_fault(paginas({})), "");
  EXPECT_NE(permission_fault(paginas({ver("Relatórios")})), "");
}
