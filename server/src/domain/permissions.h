// Pages of the system, the one access enum and the permission a route declares beside itself.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tw::domain {

struct Page {
  int cod_pagina;
  int cod_modulo;
  std::string des_modulo;  // "Access Control" | "Wash"
  std::string des_pagina;  // "Usuários"
  std::string controller;  // back-end resource name ("Usuarios")
};

const std::vector<Page>& page_catalogue();
const Page* find_page(int cod_pagina);
const Page* find_page_by_name(std::string_view des_pagina);

// A user's access to one page: flags N, Q, E.
enum class Access { None = 0, View = 1, Edit = 2 };
Access level_of(char flag);

// One way to be allowed a route: a page and the access needed on it. A conditional grant lets the
// request through but marks it, so the handler restricts what it may do (the conference moves a
// line to "P" with view access only).
struct Grant {
  std::string_view page;
  Access need;
  bool conditional = false;
};

enum class RouteAccess {
  Public,   // no session (login, refresh, logout, uploaded files)
  Session,  // any logged-in user (own record, validate)
  Pages,    // one of `grants`
};

// What a route needs, declared with the route itself (http::RouteDef takes one, so a route
// without it does not compile).
struct Permission {
  RouteAccess access = RouteAccess::Pages;
  std::vector<Grant> grants;
};

// Outcome for a caller whose page flags are `flags` (codPagina -> 'E'/'Q'/'N').
enum class Decision { Allow, AllowConditional, Deny };
Decision decide(const Permission& permission, const std::map<int, char>& flags);

// What is wrong with a declared permission ("" when nothing): a page list that is empty or
// names a page that does not exist.
std::string permission_fault(const Permission& permission);

// The vocabulary of route declarations: `{"GET", "/api/X/v1", paginas({ver(Produtos)}), handler}`.
namespace acesso {
inline constexpr std::string_view Dashboard = "Dashboard", Usuarios = "Usuários", Config = "Configurações",
                                  Permissoes = "Permissões", Clientes = "Clientes", NovoPedido = "Novo Pedido",
                                  Pedidos = "Pedidos", Produtos = "Produtos", Tabelas = "Tabelas de Preço",
                                  Painel = "Painel de Produção", Conferencia = "Conferência", Pagamentos = "Pagamentos";
inline Grant ver(std::string_view page) { return {page, Access::View}; }
inline Grant editar(std::string_view page) { return {page, Access::Edit}; }
// View access that lets the request through marked (Ctx::conditional_grant).
inline Grant ver_condicional(std::string_view page) { return {page, Access::View, true}; }
inline Permission publica() { return {RouteAccess::Public, {}}; }
inline Permission sessao() { return {RouteAccess::Session, {}}; }
inline Permission paginas(std::initializer_list<Grant> grants) { return {RouteAccess::Pages, grants}; }
}  // namespace acesso

}  // namespace tw::domain
