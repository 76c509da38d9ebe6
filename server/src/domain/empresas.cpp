#include "domain/empresas.h"

#include <algorithm>
#include <stdexcept>

#include "domain/auth.h"
#include "domain/clock.h"
#include "domain/permissions.h"

namespace tw::domain {

std::vector<DemoSeedEntry>& demo_seed_registry() {
  static std::vector<DemoSeedEntry> all;
  return all;
}

DemoSeed::DemoSeed(std::string name, std::function<void(store::Db&, int64_t)> fn) {
  demo_seed_registry().push_back({std::move(name), std::move(fn)});
}

namespace {
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}
}  // namespace

int64_t insert_user(store::Db& db, int64_t empresa_id, const std::string& nome, const std::string& email,
                    const std::string& username, const std::string& senha_hash, char flag,
                    const std::string& updated_by) {
  std::string now = now_iso();
  auto row = db.one(
      "INSERT INTO usuarios (empresa_id, nome, email, username, username_key, senha_hash, is_active, created_at, "
      "updated_at, updated_by) VALUES (?, ?, ?, ?, ?, ?, 'Y', ?, ?, ?) RETURNING id",
      {empresa_id, nome, email, username, lower(username), senha_hash, now, now, updated_by});
  int64_t id = row->i64("id");
  if (flag != 'N') {
    for (auto& p : page_catalogue())
      db.exec(
          "INSERT INTO permissoes (usuario_id, empresa_id, cod_pagina, flg_acesso, created_at, updated_at, "
          "updated_by) VALUES (?, ?, ?, ?, ?, ?, ?)",
          {id, empresa_id, int64_t{p.cod_pagina}, std::string(1, flag), now, now, updated_by});
  }
  return id;
}

int64_t create_company(store::Db& db, const NewCompany& c) {
  std::string code = c.codigo;
  std::transform(code.begin(), code.end(), code.begin(), [](unsigned char ch) { return char(std::toupper(ch)); });
  if (code.empty() || code.size() > 30 ||
      !std::all_of(code.begin(), code.end(), [](unsigned char ch) { return std::isalnum(ch) || ch == '_' || ch == '-'; }))
    throw std::invalid_argument("Código da empresa inválido: use letras, números, '-' ou '_' (até 30).");
  if (c.nome.empty()) throw std::invalid_argument("Nome da empresa é obrigatório.");
  if (c.admin_user.empty()) throw std::invalid_argument("Usuário administrador é obrigatório.");
  if (c.admin_password.size() < 6) throw std::invalid_argument("Senha do administrador deve ter no mínimo 6 caracteres.");
  // Hashed before the transaction: argon2id takes tens of milliseconds, which the single writer
  // would otherwise spend holding every other write back.
  const std::string senha_hash = hash_password(c.admin_password);
  return db.transaction([&] {
    if (db.one("SELECT id FROM empresas WHERE codigo = ?", {code}))
      throw std::invalid_argument("Já existe uma empresa com o código " + code + ".");
    int64_t id = db.one("INSERT INTO empresas (codigo, nome, created_at) VALUES (?, ?, ?) RETURNING id",
                        {code, c.nome, now_iso()})->i64("id");
    db.exec("INSERT INTO empresa_config (empresa_id, nome, updated_at) VALUES (?, ?, ?)", {id, c.nome, now_iso()});
    insert_user(db, id, "Administrador", "admin@" + lower(code) + ".local", c.admin_user, senha_hash, 'E', "sistema");
    return id;
  });
}

bool seed_demo_if_empty(store::Db& db, const std::string& admin_user, const std::string& admin_password) {
  if (db.scalar_i64("SELECT COUNT(*) FROM empresas") > 0) return false;
  db.transaction([&] {
    int64_t id = create_company(db, {"DEMO", "Lavanderia Demonstração", admin_user, admin_password});
    for (auto& s : demo_seed_registry()) s.fn(db, id);
  });
  return true;
}

}  // namespace tw::domain
