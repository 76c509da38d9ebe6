/*
 * Creates a company together with its first administrator, and fills an empty database with a
 * demonstration company. The demo path calls criar inside its own transaction and then runs the
 * registered seeds on the new id.
 */
#include "app/empresas.h"

#include "domain/auth.h"
#include "domain/clock.h"
#include "domain/permissions.h"
#include "store/demo_seed.h"
#include "store/empresas_repo.h"
#include "store/usuarios_repo.h"

namespace tw::app::empresas {

Resultado<int64_t> criar(store::Db& db, const domain::NewCompany& c) {
  if (auto no = domain::check_new_company(c)) return *no;
  const std::string code = domain::company_code(c.codigo);
  // Hashed before the transaction: argon2id takes tens of milliseconds, which the single writer
  // would otherwise spend holding every other write back.
  const std::string senha_hash = domain::hash_password(c.admin_password);
  return em_transacao(db, [&]() -> Resultado<int64_t> {
    // Checked inside the transaction and with the same converted code that is inserted below, so
    // this refusal comes before the first write.
    if (store::empresas::code_taken(db, code)) return Recusa{409, "Já existe uma empresa com o código " + code + "."};
    const std::string agora = domain::now_iso();
    int64_t id = store::empresas::insert(db, code, c.nome, agora);
    int64_t admin = store::usuarios::insert(
        db, id, {"Administrador", domain::admin_email(code), c.admin_user, senha_hash}, agora, "sistema");
    for (auto& p : domain::page_catalogue())
      store::usuarios::upsert_flag(db, id, admin, p.cod_pagina, "E", agora, "sistema");
    return id;
  });
}

Resultado<bool> semear_demo_se_vazio(store::Db& db, const std::string& admin_user, const std::string& admin_password) {
  if (store::empresas::count(db) > 0) return false;
  return em_transacao(db, [&]() -> Resultado<bool> {
    auto id = criar(db, {"DEMO", "Lavanderia Demonstração", admin_user, admin_password});
    if (auto* no = domain::recusa_de(id)) return *no;
    // A seed that throws also undoes the company, so the database stays empty and a later call can
    // try again.
    for (auto& s : store::demo_seed_registry()) s.fn(db, std::get<int64_t>(id));
    return true;
  });
}

}  // namespace tw::app::empresas
