// /api/Usuarios/v1: users of the caller's company, and /me (always the caller).
#include "domain/auth.h"
#include "domain/clock.h"
#include "domain/empresas.h"
#include "domain/usuarios.h"
#include "http/api.h"
#include "http/session_cookies.h"

using namespace tw::http;
namespace domain = tw::domain;
using tw::store::Params;

namespace {

const std::map<std::string, std::string> kOrder = {{"nome", "nome"},           {"email", "email"},
                                                   {"username", "username"},   {"isActive", "is_active"},
                                                   {"idUsuario", "id"},        {"createdAt", "created_at"},
                                                   {"updatedAt", "updated_at"}};

void check_email(const std::string& email) {
  if (!valid_email(email)) bad_request("Email inválido.");
}

void check_password(const std::string& password) {
  if (password.size() < 6) bad_request("Senha deve ter no mínimo 6 caracteres.");
  if (password.size() > 200) bad_request("Senha muito longa (máximo de 200 caracteres).");
}

// Raw password field: kept exactly as typed; nullopt when absent or blank.
std::optional<std::string> password_field(const json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) bad_request(std::string("O campo \"") + key + "\" deve ser um texto.");
  std::string v = it->get<std::string>();
  if (trim(v).empty()) return std::nullopt;
  return v;
}

void list_usuarios(Ctx& c) {
  auto q = parse_list_query(c, kOrder);
  std::string where = "empresa_id = ?";
  Params args{c.empresa_id};
  std::string search = !q.filter.empty() ? q.filter : trim(c.query("search"));
  if (!search.empty()) {
    where += " AND (LOWER(nome) LIKE ? ESCAPE '\\' OR LOWER(email) LIKE ? ESCAPE '\\' OR LOWER(username) LIKE ? ESCAPE '\\')";
    std::string like = like_contains(search);
    args.insert(args.end(), {like, like, like});
  }
  if (std::string a = trim(c.query("isActive")); !a.empty()) {
    if (a != "Y" && a != "N") bad_request("Filtro isActive inválido: use Y ou N.");
    where += " AND is_active = ?";
    args.push_back(a);
  }
  int64_t total = c.db().scalar_i64("SELECT COUNT(*) FROM usuarios WHERE " + where, args);
  args.push_back(q.per_page);
  args.push_back(q.offset());
  json items = json::array();
  for (auto& r : c.db().query(std::string("SELECT ") + domain::kUserColumns + " FROM usuarios WHERE " + where +
                                  " ORDER BY " + (q.order_sql.empty() ? "nome ASC" : q.order_sql) + ", id LIMIT ? OFFSET ?",
                              args))
    items.push_back(domain::user_json(r));
  send_page(c, items, total, q);
}

tw::store::Row require_user(Ctx& c, int64_t id) {
  auto row = domain::load_user(c.db(), c.empresa_id, id);
  if (!row) not_found("Usuário não encontrado.");
  return *row;
}

void get_usuario(Ctx& c) { c.ok(domain::user_json(require_user(c, c.param_i64("id")))); }

void create_usuario(Ctx& c) {
  json body = c.body_object();
  Body b(body);
  std::string nome = b.text("nome", "Nome", 200);
  std::string email = b.text("email", "Email", 254);
  check_email(email);
  std::string username = b.text("username", "Username", 100);
  auto senha = password_field(body, "desSenha");
  if (!senha) bad_request("Senha é obrigatória para novo usuário.");
  check_password(*senha);
  std::string active = b.opt_yn("isActive", "Status").value_or("Y");
  // argon2id before the transaction: on SQLite the transaction holds the one writer.
  const std::string senha_hash = domain::hash_password(*senha);
  auto& db = c.db();
  int64_t id = db.transaction([&] {
    if (db.one("SELECT id FROM usuarios WHERE empresa_id = ? AND username_key = ?",
               {c.empresa_id, domain::username_key(username)}))
      conflict("Já existe um usuário com este username.");
    int64_t id = domain::insert_user(db, c.empresa_id, nome, email, username, senha_hash, 'N', c.username);
    if (active == "N") db.exec("UPDATE usuarios SET is_active = 'N' WHERE id = ?", {id});
    return id;
  });
  c.created(domain::user_json(require_user(c, id)), "Usuário criado com sucesso");
}

// Applies the fields sent; others stay. `self` = the caller's own record (/me).
void apply_update(Ctx& c, int64_t id, const json& body, bool self) {
  Body b(body);
  auto& db = c.db();
  auto current = require_user(c, id);
  std::string nome = current.str("nome"), email = current.str("email"), username = current.str("username"),
              active = current.str("is_active");
  if (b.has("nome")) nome = b.text("nome", "Nome", 200);
  if (b.has("email")) {
    email = b.text("email", "Email", 254);
    check_email(email);
  }
  if (!self && b.has("username")) username = b.text("username", "Username", 100);
  if (!self) active = b.opt_yn("isActive", "Status").value_or(active);
  auto senha = password_field(body, "senhaHash");
  if (!senha) senha = password_field(body, "password");
  if (senha) check_password(*senha);
  if (!self && id == c.user_id && active == "N") bad_request("Você não pode desativar o próprio usuário.");
  // argon2id before the transaction: on SQLite the transaction holds the one writer.
  const std::optional<std::string> senha_hash = senha ? std::optional(domain::hash_password(*senha)) : std::nullopt;

  db.transaction([&] {
    if (domain::username_key(username) != domain::username_key(current.str("username")) &&
        db.one("SELECT id FROM usuarios WHERE empresa_id = ? AND username_key = ? AND id <> ?",
               {c.empresa_id, domain::username_key(username), id}))
      conflict("Já existe um usuário com este username.");
    db.exec(
        "UPDATE usuarios SET nome = ?, email = ?, username = ?, username_key = ?, is_active = ?, updated_at = ?, "
        "updated_by = ? WHERE id = ? AND empresa_id = ?",
        {nome, email, username, domain::username_key(username), active, domain::now_iso(), c.username, id,
         c.empresa_id});
    if (senha) {
      db.exec("UPDATE usuarios SET senha_hash = ? WHERE id = ?", {*senha_hash, id});
      // A new password ends the user's other sessions; the caller keeps the one in use.
      domain::end_user_sessions(db, id,
                                id == c.user_id ? std::optional(cookie_value(c, kSessionCookie)) : std::nullopt);
    }
    if (active == "N") domain::end_user_sessions(db, id);
  });
}

void update_usuario(Ctx& c) {
  int64_t id = c.param_i64("id");
  apply_update(c, id, c.body_object(), false);
  c.message("Usuário atualizado com sucesso");
}

void delete_usuario(Ctx& c) {
  int64_t id = c.param_i64("id");
  require_user(c, id);
  if (id == c.user_id) bad_request("Você não pode excluir o próprio usuário.");
  c.db().exec("DELETE FROM usuarios WHERE id = ? AND empresa_id = ?", {id, c.empresa_id});
  c.message("Usuário excluído com sucesso");
}

void get_me(Ctx& c) { c.ok(domain::user_json(require_user(c, c.user_id))); }

void update_me(Ctx& c) {
  apply_update(c, c.user_id, c.body_object(), true);
  c.message("Dados atualizados com sucesso");
}

}  // namespace

static Routes routes{{
    {"GET", "/api/Usuarios/v1", list_usuarios},
    {"POST", "/api/Usuarios/v1", create_usuario},
    {"GET", "/api/Usuarios/v1/me", get_me},
    {"PUT", "/api/Usuarios/v1/me", update_me},
    {"GET", "/api/Usuarios/v1/{id}", get_usuario},
    {"PUT", "/api/Usuarios/v1/{id}", update_usuario},
    {"DELETE", "/api/Usuarios/v1/{id}", delete_usuario},
}};
