/*
 * Decides whether a user's page flags open a route. A grant names its page by text,
 * find_page_by_name turns that into a page number, and the number picks the user's flag, which
 * level_of ranks against the access needed. Renaming a page in the catalogue therefore cuts off
 * grants that use the old name: permission_fault reports them, while decide passes over them.
 */
#include "domain/permissions.h"

namespace tw::domain {

// Built on the first call and kept until the program ends, so the pointers the two find functions
// return stay valid.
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

Access level_of(char flag) {
  switch (flag) {
    case 'E':
      return Access::Edit;
    case 'Q':
    case 'Y':
      return Access::View;
    default:
      return Access::None;
  }
}

Decision decide(const Permission& permission, const std::map<int, char>& flags) {
  if (permission.access != RouteAccess::Pages) return Decision::Allow;
  bool conditional = false;
  for (auto& g : permission.grants) {
    const Page* p = find_page_by_name(g.page);
    if (!p) continue;
    auto it = flags.find(p->cod_pagina);
    // A page with no flag counts as no access. The comparison below needs Access to stay in rising
    // order.
    Access have = it == flags.end() ? Access::None : level_of(it->second);
    if (have >= g.need) {
      // A full grant settles it at once; a conditional one is only remembered, because a later
      // grant may still allow the request in full.
      if (!g.conditional) return Decision::Allow;
      conditional = true;
    }
  }
  return conditional ? Decision::AllowConditional : Decision::Deny;
}

std::string permission_fault(const Permission& permission) {
  if (permission.access != RouteAccess::Pages) return {};
  // Without grants decide would deny the route to everyone.
  if (permission.grants.empty()) return "nenhuma página concede a rota";
  for (auto& g : permission.grants)
    if (!find_page_by_name(g.page)) return "página inexistente: " + std::string(g.page);
  return {};
}

}  // namespace tw::domain
