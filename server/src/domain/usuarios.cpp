#include "domain/usuarios.h"

#include <algorithm>
#include <map>

#include "domain/permissions.h"

namespace tw::domain {

using nlohmann::json;

json user_json(const store::Row& r) {
  return json{{"idUsuario", r.i64("id")},         {"nome", r.str("nome")},
              {"email", r.str("email")},          {"username", r.str("username")},
              {"isActive", r.str("is_active")},   {"createdAt", r.str("created_at")},
              {"updatedAt", r.str("updated_at")}, {"updatedBy", r.str("updated_by")}};
}

std::optional<store::Row> load_user(store::Db& db, int64_t empresa_id, int64_t user_id) {
  return db.one(std::string("SELECT ") + kUserColumns + " FROM usuarios WHERE id = ? AND empresa_id = ?",
                {user_id, empresa_id});
}

namespace {
struct Flag {
  std::string flag;
  std::string created_at, updated_at, updated_by;
};
std::map<int64_t, Flag> flags_of(store::Db& db, int64_t user_id) {
  std::map<int64_t, Flag> out;
  for (auto& r : db.query(
           "SELECT cod_pagina, flg_acesso, created_at, updated_at, updated_by FROM permissoes WHERE usuario_id = ?",
           {user_id}))
    out[r.i64("cod_pagina")] = {r.str("flg_acesso"), r.str("created_at"), r.str("updated_at"), r.str("updated_by")};
  return out;
}
}  // namespace

json modules_json(store::Db& db, int64_t user_id) {
  auto flags = flags_of(db, user_id);
  json modules = json::array();
  for (auto& p : page_catalogue()) {
    if (modules.empty() || modules.back()["codModulo"] != p.cod_modulo)
      modules.push_back({{"codModulo", p.cod_modulo}, {"desModulo", p.des_modulo}, {"lstPaginas", json::array()}});
    auto it = flags.find(p.cod_pagina);
    modules.back()["lstPaginas"].push_back({{"codPagina", p.cod_pagina},
                                            {"codModulo", p.cod_modulo},
                                            {"controllerPagina", p.controller},
                                            {"desPagina", p.des_pagina},
                                            {"flgAcesso", it == flags.end() ? "N" : it->second.flag}});
  }
  return modules;
}

json permission_rows(store::Db& db, int64_t user_id) {
  auto flags = flags_of(db, user_id);
  json rows = json::array();
  for (auto& p : page_catalogue()) {
    json row{{"codPagina", p.cod_pagina},
             {"flgAcesso", "N"},
             {"nome", p.controller},
             {"desPagina", p.des_pagina},
             {"desModulo", p.des_modulo}};
    if (auto it = flags.find(p.cod_pagina); it != flags.end()) {
      row["flgAcesso"] = it->second.flag;
      row["createdAt"] = it->second.created_at;
      row["updatedAt"] = it->second.updated_at;
      row["updatedBy"] = it->second.updated_by;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string username_key(const std::string& username) {
  std::string s = username;
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

}  // namespace tw::domain
