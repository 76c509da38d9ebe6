// /api/Permissoes/v1: one row per page for a user; PUT merges the rows sent.
#include <algorithm>

#include "api/ator.h"
#include "app/permissoes.h"
#include "domain/texto.h"
#include "http/api.h"

namespace tw::api::permissoes {
namespace {

using http::Body;
using http::Ctx;
using http::json;
namespace caso = app::permissoes;

// Shows a user's page permissions as JSON rows and takes edits to them. The list handler settles
// whose rows are wanted, gets them from caso::consultar, then filters, sorts and pages them in
// memory, since they arrive as one full set. The update handler turns the body rows into changes
// first and passes them to caso::gravar in one call.
json row_json(const caso::PaginaAcesso& a) {
  json row{{"codPagina", a.pagina->cod_pagina},
           {"flgAcesso", a.flag},
           {"nome", a.pagina->controller},
           {"desPagina", a.pagina->des_pagina},
           {"desModulo", a.pagina->des_modulo}};
  // A page with no stored record has no audit data, so these three keys are left out instead of
  // sent as null.
  if (a.gravada) {
    row["createdAt"] = a.gravada->created_at;
    row["updatedAt"] = a.gravada->updated_at;
    row["updatedBy"] = a.gravada->updated_by;
  }
  return row;
}

void list_permissoes(Ctx& c) {
  int64_t uid = c.user_id;
  std::string asked = domain::trim(c.query("IdUsuario"));
  if (asked.empty()) asked = domain::trim(c.query("idUsuario"));
  // Blank counts as not given, and the caller's own id stands. Otherwise the text joins
  // path_params so that param_i64 reads it just as it reads an id from the path.
  if (!asked.empty()) {
    c.path_params.emplace_back("IdUsuario", asked);
    uid = c.param_i64("IdUsuario");
  }
  // View access to either page is enough. This handler refuses nothing itself: consultar receives
  // the flag along with the requested id.
  bool may_see_others =
      c.can(domain::acesso::Usuarios, http::Access::View) || c.can(domain::acesso::Permissoes, http::Access::View);
  auto paginas = http::take(caso::consultar(c.db(), ator(c), uid, may_see_others));

  // The values are JSON keys, not SQL columns, because the sort below looks them up in the built
  // rows.
  static const std::map<std::string, std::string> kOrder = {
      {"desModulo", "desModulo"}, {"desPagina", "desPagina"}, {"codPagina", "codPagina"}, {"flgAcesso", "flgAcesso"}};
  auto q = http::parse_list_query(c, kOrder, 1000);
  std::vector<json> list;
  for (auto& a : paginas) list.push_back(row_json(a));
  if (!q.filter.empty()) {
    auto lower = [](std::string s) {
      std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
      return s;
    };
    std::string f = lower(q.filter);
    std::erase_if(list, [&](const json& r) {
      return lower(r["desPagina"].get<std::string>() + " " + r["desModulo"].get<std::string>()).find(f) ==
             std::string::npos;
    });
  }
  if (!q.order_sql.empty()) {
    // The key is the text before the first space: "codPagina DESC" gives codPagina with desc true.
    std::string field = q.order_sql.substr(0, q.order_sql.find(' '));
    bool desc = q.order_sql.find("DESC") != std::string::npos;
    // Descending swaps the operands instead of negating the result, so equal rows keep their
    // incoming order both ways.
    std::stable_sort(list.begin(), list.end(),
                     [&](const json& a, const json& b) { return desc ? b[field] < a[field] : a[field] < b[field]; });
  }
  // Counted after the filter and before the page is cut, so the client can work out the number of
  // pages.
  int64_t total = static_cast<int64_t>(list.size());
  json page = json::array();
  // With 45 rows, offset 40 and 20 per page, this sends rows 40 to 44; an offset past the end
  // sends an empty array.
  for (int64_t i = q.offset(); i < total && i < q.offset() + q.per_page; ++i) page.push_back(list[i]);
  http::send_page(c, page, total, q);
}

void update_permissoes(Ctx& c) {
  int64_t uid = c.param_i64("id");
  caso::Mudancas mudancas;
  for (auto& row : c.body_array()) {
    if (!row.is_object()) http::bad_request("Cada permissão deve ser um objeto.");
    Body b(row);
    int64_t cod = b.integer("codPagina", "codPagina");
    // A row that gives no flag is read as "N".
    std::string flag = b.opt_text("flgAcesso", "flgAcesso", 1).value_or("N");
    mudancas.push_back(http::take(caso::ler_mudanca(cod, flag)));
  }
  // Reached only once the whole array has been read, so a bad row in the middle stops the request
  // before anything is written.
  http::take(caso::gravar(c.db(), ator(c), uid, mudancas));
  c.message("Permissões atualizadas com sucesso");
}

using namespace tw::domain::acesso;
const http::Routes routes{{
    {"GET", "/api/Permissoes/v1", sessao(), list_permissoes},
    {"PUT", "/api/Permissoes/v1/{id}", paginas({editar(Usuarios), editar(Permissoes)}), update_permissoes},
}};

}  // namespace
}  // namespace tw::api::permissoes
