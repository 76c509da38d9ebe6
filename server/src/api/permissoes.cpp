// /api/Permissoes/v1: one row per page for a user; PUT merges the rows sent.
#include <algorithm>

#include "domain/clock.h"
#include "domain/permissions.h"
#include "domain/usuarios.h"
#include "http/api.h"

using namespace tw::http;
namespace domain = tw::domain;

namespace {

bool may_manage(const Ctx& c, Access need) { return c.can("Usuários", need) || c.can("Permissões", need); }

void list_permissoes(Ctx& c) {
  int64_t uid = c.user_id;
  std::string asked = trim(c.query("IdUsuario"));
  if (asked.empty()) asked = trim(c.query("idUsuario"));
  if (!asked.empty()) {
    c.path_params.emplace_back("IdUsuario", asked);
    uid = c.param_i64("IdUsuario");
  }
  // Anyone may read their own permissions (the client's permission sync); others need the pages.
  if (uid != c.user_id && !may_manage(c, Access::View))
    forbidden("Você não tem permissão para visualizar as permissões de outro usuário.");
  if (!domain::load_user(c.db(), c.empresa_id, uid)) not_found("Usuário não encontrado.");

  static const std::map<std::string, std::string> kOrder = {
      {"desModulo", "desModulo"}, {"desPagina", "desPagina"}, {"codPagina", "codPagina"}, {"flgAcesso", "flgAcesso"}};
  auto q = parse_list_query(c, kOrder, 1000);
  json rows = domain::permission_rows(c.db(), uid);
  std::vector<json> list(rows.begin(), rows.end());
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
    std::string field = q.order_sql.substr(0, q.order_sql.find(' '));
    bool desc = q.order_sql.find("DESC") != std::string::npos;
    std::stable_sort(list.begin(), list.end(), [&](const json& a, const json& b) {
      return desc ? b[field] < a[field] : a[field] < b[field];
    });
  }
  int64_t total = static_cast<int64_t>(list.size());
  json page = json::array();
  for (int64_t i = q.offset(); i < total && i < q.offset() + q.per_page; ++i) page.push_back(list[i]);
  send_page(c, page, total, q);
}

void update_permissoes(Ctx& c) {
  int64_t uid = c.param_i64("id");
  json rows = c.body_array();
  if (!domain::load_user(c.db(), c.empresa_id, uid)) not_found("Usuário não encontrado.");
  std::vector<std::pair<int64_t, std::string>> changes;
  for (auto& row : rows) {
    if (!row.is_object()) bad_request("Cada permissão deve ser um objeto.");
    Body b(row);
    int64_t cod = b.integer("codPagina", "codPagina");
    if (!domain::find_page(static_cast<int>(cod))) bad_request("Página inexistente: " + std::to_string(cod) + ".");
    std::string flag = b.opt_text("flgAcesso", "flgAcesso", 1).value_or("N");
    if (flag.empty()) flag = "N";
    if (flag != "E" && flag != "Q" && flag != "N") bad_request("Nível de acesso inválido: use E, Q ou N.");
    changes.emplace_back(cod, flag);
  }
  auto& db = c.db();
  std::string now = domain::now_iso();
  db.transaction([&] {
    for (auto& [cod, flag] : changes)
      db.exec(
          "INSERT INTO permissoes (usuario_id, empresa_id, cod_pagina, flg_acesso, created_at, updated_at, updated_by) "
          "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (usuario_id, cod_pagina) DO UPDATE SET "
          "flg_acesso = excluded.flg_acesso, updated_at = excluded.updated_at, updated_by = excluded.updated_by",
          {uid, c.empresa_id, cod, flag, now, now, c.username});
  });
  c.message("Permissões atualizadas com sucesso");
}

}  // namespace

static Routes routes{{
    {"GET", "/api/Permissoes/v1", list_permissoes},
    {"PUT", "/api/Permissoes/v1/{id}", update_permissoes},
}};
