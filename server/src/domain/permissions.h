// Pages of the system and the map from every route to the pages that grant it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw::domain {

struct Page {
  int cod_pagina;
  int cod_modulo;
  std::string des_modulo;   // "Access Control" | "Wash"
  std::string des_pagina;   // "Usuários"
  std::string controller;   // back-end resource name ("Usuarios")
};

const std::vector<Page>& page_catalogue();
const Page* find_page(int cod_pagina);
const Page* find_page_by_name(std::string_view des_pagina);

enum class Level { None = 0, View = 1, Edit = 2 };  // N, Q, E

// One way to be allowed a route: a page and the level needed on it. A conditional grant lets the
// request through but marks it, so the handler restricts what it may do (see kConferenceCheck).
struct Grant {
  std::string_view page;
  Level need;
  bool conditional = false;
};

enum class RouteAccess {
  Public,         // no session (login, refresh, logout, uploaded files)
  Session,        // any logged-in user (own record, validate)
  Pages,          // one of `grants`
};

struct RouteRule {
  std::string_view method;
  std::string_view pattern;
  RouteAccess access;
  std::vector<Grant> grants;
};

const std::vector<RouteRule>& route_rules();
const RouteRule* find_rule(std::string_view method, std::string_view pattern);

// Outcome for a caller whose page flags are `flags` (codPagina -> 'E'/'Q'/'N').
enum class Decision { Allow, AllowConditional, Deny };
Decision decide(const RouteRule& rule, const std::map<int, char>& flags);

Level level_of(char flag);

}  // namespace tw::domain
