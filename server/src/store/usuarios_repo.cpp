/*
 * Keeps users, their login data and their page flags in the database, with every call working
 * directly on the Db it is given. Profile reads share a column list that leaves the password hash
 * out, and credential is the one function that returns it. Logins are matched through
 * username_key, a stored form of the username that insert, update, login_taken and credential must
 * all agree on. Page flags live in their own table, one row per user and page, written by
 * upsert_flag and read back by flags.
 */
#include "store/usuarios_repo.h"

#include "domain/usuarios.h"

namespace tw::store::usuarios {

namespace {

constexpr const char* kColumns = "id, nome, email, username, is_active, created_at, updated_at, updated_by";

// Fields are filled by position, so this order must match the declaration of Usuario.
Usuario from_row(const Row& r) {
  return {r.i64("id"),        r.str("nome"),       r.str("email"),      r.str("username"),
          r.str("is_active"), r.str("created_at"), r.str("updated_at"), r.str("updated_by")};
}

}  // namespace

std::optional<Usuario> find(Db& db, int64_t empresa, int64_t id) {
  auto r = db.one(std::string("SELECT ") + kColumns + " FROM usuarios WHERE id = ? AND empresa_id = ?", {id, empresa});
  if (!r) return std::nullopt;
  return from_row(*r);
}

Pagina list(Db& db, int64_t empresa, const Filtro& filtro, const PageRequest& paging) {
  Where where("empresa_id = ?", {empresa});
  if (!filtro.busca.empty()) {
    // One pattern is bound three times, once for each placeholder, so a match in any of the three
    // columns is enough.
    std::string like = like_contains(filtro.busca);
    where.and_(
        "LOWER(nome) LIKE ? ESCAPE '\\' OR LOWER(email) LIKE ? ESCAPE '\\' OR LOWER(username) LIKE ? ESCAPE '\\'",
        {like, like, like});
  }
  if (!filtro.is_active.empty()) where.and_("is_active = ?", {filtro.is_active});
  return page_as(db, kColumns, "usuarios", where, paging, from_row);
}

int64_t insert(Db& db, int64_t empresa, const Novo& novo, const std::string& quando, const std::string& autor) {
  // The key is derived from the username here, whereas update stores the key its caller supplies.
  // Both must come from the same rule, or credential will not find the user.
  return db
      .one(
          "INSERT INTO usuarios (empresa_id, nome, email, username, username_key, senha_hash, is_active, created_at, "
          "updated_at, updated_by) VALUES (?, ?, ?, ?, ?, ?, 'Y', ?, ?, ?) RETURNING id",
          {empresa, novo.nome, novo.email, novo.username, domain::username_key(novo.username), novo.senha_hash, quando,
           quando, autor})
      ->i64("id");
}

bool login_taken(Db& db, int64_t empresa, const std::string& username_key, int64_t except) {
  // When a user is being edited, passing their own id as except stops their current login from
  // counting as taken.
  return db
      .one("SELECT id FROM usuarios WHERE empresa_id = ? AND username_key = ? AND id <> ?",
           {empresa, username_key, except})
      .has_value();
}

void update(Db& db, int64_t empresa, int64_t id, const Campos& c, const std::string& quando, const std::string& autor) {
  // The password hash is not part of this statement; it changes only through the two functions for
  // it below.
  db.exec(
      "UPDATE usuarios SET nome = ?, email = ?, username = ?, username_key = ?, is_active = ?, updated_at = ?, "
      "updated_by = ? WHERE id = ? AND empresa_id = ?",
      {c.nome, c.email, c.username, c.username_key, c.is_active, quando, autor, id, empresa});
}

void set_active(Db& db, int64_t id, const std::string& flag) {
  db.exec("UPDATE usuarios SET is_active = ? WHERE id = ?", {flag, id});
}

void set_password_hash(Db& db, int64_t id, const std::string& hash) {
  // Leaves updated_at and updated_by alone, unlike reset_password_hash.
  db.exec("UPDATE usuarios SET senha_hash = ? WHERE id = ?", {hash, id});
}

void reset_password_hash(Db& db, int64_t id, const std::string& hash, const std::string& quando,
                         const std::string& autor) {
  db.exec("UPDATE usuarios SET senha_hash = ?, updated_at = ?, updated_by = ? WHERE id = ?", {hash, quando, autor, id});
}

void remove(Db& db, int64_t empresa, int64_t id) {
  // The row count is dropped, so an id that is not in the company passes silently.
  db.exec("DELETE FROM usuarios WHERE id = ? AND empresa_id = ?", {id, empresa});
}

std::optional<Credencial> credential(Db& db, int64_t empresa, const std::string& username_key) {
  // Inactive users are returned too, so the caller has to look at is_active before accepting a
  // login.
  auto r =
      db.one("SELECT id, empresa_id, senha_hash, is_active FROM usuarios WHERE empresa_id = ? AND username_key = ?",
             {empresa, username_key});
  if (!r) return std::nullopt;
  return Credencial{r->i64("id"), r->i64("empresa_id"), r->str("senha_hash"), r->str("is_active")};
}

std::map<int64_t, Flag> flags(Db& db, int64_t user_id) {
  std::map<int64_t, Flag> out;
  for (auto& r : db.query(
           "SELECT cod_pagina, flg_acesso, created_at, updated_at, updated_by FROM permissoes WHERE usuario_id = ?",
           {user_id}))
    out[r.i64("cod_pagina")] = {r.str("flg_acesso"), r.str("created_at"), r.str("updated_at"), r.str("updated_by")};
  return out;
}

void upsert_flag(Db& db, int64_t empresa, int64_t user_id, int64_t cod_pagina, const std::string& flag,
                 const std::string& quando, const std::string& autor) {
  // Relies on a unique key over user and page. Setting a page to one flag and later to another
  // leaves a single row with the second flag and its stamp, while created_at keeps the time of the
  // first call.
  db.exec(
      "INSERT INTO permissoes (usuario_id, empresa_id, cod_pagina, flg_acesso, created_at, updated_at, updated_by) "
      "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (usuario_id, cod_pagina) DO UPDATE SET "
      "flg_acesso = excluded.flg_acesso, updated_at = excluded.updated_at, updated_by = excluded.updated_by",
      {user_id, empresa, cod_pagina, flag, quando, quando, autor});
}

}  // namespace tw::store::usuarios
