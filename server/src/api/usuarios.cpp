// /api/Usuarios/v1: users of the caller's company, and /me (always the caller).
#include "app/usuarios.h"
#include "api/ator.h"
#include "domain/texto.h"
#include "domain/usuarios.h"
#include "http/api.h"
#include "http/session_cookies.h"

namespace tw::api::usuarios {
namespace {

using http::Body;
using http::Ctx;
using http::json;
namespace caso = app::usuarios;

// Manages the users of a company and lets callers read and change their own record. The /me
// handlers share the use cases and the body reader of the {id} handlers, but take the id from the
// session and leave out login name and active state. Passwords are read by a separate helper
// because they must not be altered on the way in. This map turns client sort names into columns
// for the list.
const std::map<std::string, std::string> kOrder = {
    {"nome", "nome"},    {"email", "email"},          {"username", "username"},   {"isActive", "is_active"},
    {"idUsuario", "id"}, {"createdAt", "created_at"}, {"updatedAt", "updated_at"}};

// The one shape in which users leave this API. It carries no password field, and anything added
// here shows up in the list, the single read, the create answer and /me.
json usuario_json(const caso::Usuario& u) {
  return json{{"idUsuario", u.id},         {"nome", u.nome},           {"email", u.email},
              {"username", u.username},    {"isActive", u.is_active},  {"createdAt", u.created_at},
              {"updatedAt", u.updated_at}, {"updatedBy", u.updated_by}};
}

// Keeps the length limit and the format check together, so create and update accept the same
// addresses.
std::string email_field(const Body& b) {
  std::string email = b.text("email", "Email", 254);
  if (!domain::valid_email(email)) http::bad_request("Email inválido.");
  return email;
}

// Raw password field: kept exactly as typed; nullopt when absent or blank.
std::optional<std::string> password_field(const json& body, const char* key) {
  auto it = body.find(key);
  // Null is treated like a missing key, while a number or object is refused below.
  if (it == body.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) http::bad_request(std::string("O campo \"") + key + "\" deve ser um texto.");
  std::string v = it->get<std::string>();
  // The trimmed copy only tests for blank; v itself keeps its spaces. A form sent with an empty
  // password box therefore means no password given, not an invalid one.
  if (domain::trim(v).empty()) return std::nullopt;
  // checar_senha returns a value only when it objects, so an empty result lets the password
  // through.
  if (auto no = domain::checar_senha(v)) http::refuse(*no);
  return v;
}

void list_usuarios(Ctx& c) {
  auto q = http::parse_list_query(c, kOrder);
  store::usuarios::Filtro f{!q.filter.empty() ? q.filter : domain::trim(c.query("search")),
                            domain::trim(c.query("isActive"))};
  // Runs after the trim, so " Y " passes as "Y". Empty is allowed and means no state was asked
  // for; lower case "y" is refused.
  if (!f.is_active.empty() && f.is_active != "Y" && f.is_active != "N")
    http::bad_request("Filtro isActive inválido: use Y ou N.");
  auto pagina = caso::listar(c.db(), c.empresa_id, f, q.paging("nome ASC", "id"));
  json items = json::array();
  for (auto& u : pagina.itens) items.push_back(usuario_json(u));
  http::send_page(c, items, pagina.total, q);
}

void get_usuario(Ctx& c) { c.ok(usuario_json(http::take(caso::obter(c.db(), c.empresa_id, c.param_i64("id"))))); }

void create_usuario(Ctx& c) {
  json body = c.body_object();
  Body b(body);
  caso::Novo n;
  n.nome = b.text("nome", "Nome", 200);
  n.email = email_field(b);
  n.username = b.text("username", "Username", 100);
  auto senha = password_field(body, "desSenha");
  // The helper reports blank and absent alike as nullopt, so create has to insist on a password
  // here, while update can take it as no change.
  if (!senha) http::bad_request("Senha é obrigatória para novo usuário.");
  n.senha = *senha;
  // A new user is active unless the body says otherwise.
  n.ativo = b.opt_yn("isActive", "Status").value_or("Y") == "Y";
  c.created(usuario_json(http::take(caso::criar(c.db(), ator(c), n))), "Usuário criado com sucesso");
}

// The fields sent; `self` = the caller's own record (/me), where login and state are not read.
caso::Alteracao read_changes(const json& body, bool self) {
  Body b(body);
  caso::Alteracao a;
  // Only keys that are present get set, so a field left out stays unset in the change instead of
  // being refused as missing.
  if (b.has("nome")) a.nome = b.text("nome", "Nome", 200);
  if (b.has("email")) a.email = email_field(b);
  if (!self && b.has("username")) a.username = b.text("username", "Username", 100);
  if (!self) a.ativo = b.opt_yn("isActive", "Status");
  // Whatever the key's name suggests, the value gets the same checks as a typed password.
  // "password" is read only if this one is absent or blank, so when both are filled senhaHash
  // wins.
  a.senha = password_field(body, "senhaHash");
  if (!a.senha) a.senha = password_field(body, "password");
  return a;
}

void update_usuario(Ctx& c) {
  int64_t id = c.param_i64("id");
  auto a = read_changes(c.body_object(), false);
  // The false repeats the self value given to read_changes; update_me passes true in both places,
  // and the two must agree.
  http::take(caso::alterar(c.db(), ator(c), id, a, false, http::cookie_value(c, http::kSessionCookie)));
  c.message("Usuário atualizado com sucesso");
}

void delete_usuario(Ctx& c) {
  http::take(caso::excluir(c.db(), ator(c), c.param_i64("id")));
  c.message("Usuário excluído com sucesso");
}

void get_me(Ctx& c) { c.ok(usuario_json(http::take(caso::obter(c.db(), c.empresa_id, c.user_id)))); }

void update_me(Ctx& c) {
  auto a = read_changes(c.body_object(), true);
  // The id is the session's user, so nothing in the body can point the change at another record.
  http::take(caso::alterar(c.db(), ator(c), c.user_id, a, true, http::cookie_value(c, http::kSessionCookie)));
  c.message("Dados atualizados com sucesso");
}

using namespace tw::domain::acesso;
// The /me routes need just a session, so users without access to the user pages still reach their
// own record. They come before {id}, which has the same path shape.
const http::Routes routes{{
    {"GET", "/api/Usuarios/v1", paginas({ver(Usuarios), ver(Permissoes)}), list_usuarios},
    {"POST", "/api/Usuarios/v1", paginas({editar(Usuarios)}), create_usuario},
    {"GET", "/api/Usuarios/v1/me", sessao(), get_me},
    {"PUT", "/api/Usuarios/v1/me", sessao(), update_me},
    {"GET", "/api/Usuarios/v1/{id}", paginas({ver(Usuarios), ver(Permissoes)}), get_usuario},
    {"PUT", "/api/Usuarios/v1/{id}", paginas({editar(Usuarios)}), update_usuario},
    {"DELETE", "/api/Usuarios/v1/{id}", paginas({editar(Usuarios)}), delete_usuario},
}};

}  // namespace
}  // namespace tw::api::usuarios
