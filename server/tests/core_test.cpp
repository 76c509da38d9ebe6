// Sessions, users, permissions, company record, upload, CORS and bad input against the real server.
#include <gtest/gtest.h>

#include "support/harness.h"

using namespace tw::test;

namespace {

// Returns the whole header value, attributes included, because the client's cookie map gives just
// the value. Searching from position 0 for name plus "=" is a prefix test, so a cookie with a
// longer name does not match. The result is empty if the cookie was not set.
std::string cookie_header(const Response& r, const std::string& name) {
  for (auto& v : r.header_values("Set-Cookie"))
    if (v.rfind(name + "=", 0) == 0) return v;
  return {};
}

// Checks the shape shared by refusals: the status, success false and a message that is not empty.
// The ASSERT stops before the fields of a body that is not an object are read; it leaves this
// helper only, and the calling test goes on.
void expect_refusal(const Response& r, int status, const std::string& what) {
  EXPECT_EQ(r.status, status) << what << ": " << r.text;
  ASSERT_TRUE(r.body.is_object()) << what << ": " << r.text;
  EXPECT_EQ(r.body["success"], false) << what;
  EXPECT_FALSE(r.body["processMessage"].get<std::string>().empty()) << what;
}

// Reads the total from the paging data with one row per page. Tests take it before and after
// refused calls to show that the number of users has not moved.
int64_t user_count(Client& admin) {
  return admin.get("/api/Usuarios/v1?itemsPerPage=1").body["pagination"]["totalRecords"].get<int64_t>();
}

}  // namespace

// Follows one session from login to logout. Like the other tests here it starts its own server, so
// the log and the sessions hold nothing from elsewhere.
TEST(Session, LoginValidateRefreshLogout) {
  TestServer srv;
  Client c = srv.client();
  // The company is sent in lower case and the user name in upper case; the login works and the
  // reply gives the stored "admin", so neither is case sensitive.
  auto r = c.post("/api/Auth/v1/login",
                  {{"codigoEmpresa", "demo"}, {"username", "ADMIN"}, {"password", TestServer::kAdminPassword}});
  ASSERT_EQ(r.status, 200) << r.text;
  // The session record comes bare, with modules and pages, and nothing secret.
  EXPECT_FALSE(r.body.contains("success"));
  EXPECT_EQ(r.body["username"], "admin");
  EXPECT_TRUE(r.body["idUsuario"].is_number_integer());
  ASSERT_EQ(r.body["lstModulos"].size(), 2u);
  EXPECT_EQ(r.body["lstModulos"][0]["desModulo"], "Access Control");
  EXPECT_EQ(r.body["lstModulos"][1]["desModulo"], "Wash");
  // Page names are collected in reply order and compared as a vector, so a missing, extra or moved
  // page fails.
  std::vector<std::string> wash;
  for (auto& p : r.body["lstModulos"][1]["lstPaginas"]) {
    wash.push_back(p["desPagina"]);
    EXPECT_EQ(p["flgAcesso"], "E");
    EXPECT_FALSE(p["controllerPagina"].get<std::string>().empty());
  }
  EXPECT_EQ(wash, (std::vector<std::string>{"Clientes", "Novo Pedido", "Pedidos", "Produtos", "Tabelas de Preço",
                                            "Painel de Produção", "Conferência", "Pagamentos"}));
  for (auto* secret : {"password", "senha", "senhaHash", "desSenha", "token", "accessToken"})
    EXPECT_FALSE(r.body.contains(secret)) << secret;
  std::string session = cookie_header(r, "tw_session");
  for (auto* attr : {"Path=/", "HttpOnly", "SameSite=Lax", "Max-Age="})
    EXPECT_NE(session.find(attr), std::string::npos) << attr;
  EXPECT_EQ(session.find("Secure"), std::string::npos);  // plain HTTP on loopback
  // The session token travels in the cookie alone; finding it in the body would expose it to
  // scripts, which HttpOnly is there to prevent.
  EXPECT_EQ(r.text.find(c.cookies["tw_session"]), std::string::npos);

  EXPECT_EQ(c.get("/api/Auth/v1/validate").status, 200);

  // Kept before the refresh, because the client replaces its cookie with the new one from the
  // reply.
  std::string old_session = c.cookies["tw_session"];
  auto rf = c.post("/api/Auth/v1/refresh", json::object());
  ASSERT_EQ(rf.status, 200) << rf.text;
  ASSERT_TRUE(rf.body["accessToken"].is_string());
  // The accessToken in the body must not be the session cookie's value under another name.
  EXPECT_EQ(rf.text.find(c.cookies["tw_session"]), std::string::npos);
  EXPECT_NE(c.cookies["tw_session"], old_session);
  EXPECT_EQ(c.get("/api/Auth/v1/validate").status, 200);
  // A separate client is needed since c already holds the new cookie. The 401 shows that a refresh
  // ends the old session and does not merely issue another.
  Client stale = srv.client();
  stale.cookies["tw_session"] = old_session;
  EXPECT_EQ(stale.get("/api/Auth/v1/validate").status, 401);

  // Copied before logout, which empties the client's cookies.
  std::string refresh = c.cookies["tw_refresh"];
  EXPECT_EQ(c.post("/api/Auth/v1/logout", json::object()).status, 200);
  EXPECT_TRUE(c.cookies.empty());
  // Presenting the saved cookie from a new client shows that logout revokes it on the server, not
  // just in the client.
  Client after = srv.client();
  after.cookies["tw_refresh"] = refresh;
  expect_refusal(after.post("/api/Auth/v1/refresh", json::object()), 401, "refresh after logout");

  // The request log names the calls but never a secret.
  std::string log = srv.log();
  // A log entry holds the method, path and status, which is enough to find the login without its
  // body.
  EXPECT_NE(log.find("POST /api/Auth/v1/login 200"), std::string::npos);
  EXPECT_EQ(log.find(TestServer::kAdminPassword), std::string::npos);
  EXPECT_EQ(log.find(old_session), std::string::npos);
  EXPECT_EQ(log.find(refresh), std::string::npos);
}

// Covers refused logins, calls without a valid session and the limit on failed logins. The order
// matters: the wrong password for ana in the table is one of the failures counted at the end.
TEST(Session, RefusalsAndThrottling) {
  TestServer srv;
  Client admin = srv.login_admin();
  UserRef ana = srv.create_user("ana", {{"Clientes", 'E'}});
  UserRef inativo = srv.create_user("inativo", {});
  // A body with isActive alone is enough, so a user update may be partial.
  ASSERT_EQ(admin.put("/api/Usuarios/v1/" + std::to_string(inativo.id), {{"isActive", "N"}}).status, 200);

  // Bodies are raw strings so that malformed JSON can be sent as it is. An unknown company, an
  // unknown user and a wrong password give the same 401, while the inactive user, whose password
  // is right, gets 403. Input of the wrong shape gives 400.
  struct Case {
    std::string what;
    std::string body;
    int status;
  } cases[] = {
      {"wrong password", R"({"codigoEmpresa":"DEMO","username":"ana","password":"errada"})", 401},
      {"unknown company", R"({"codigoEmpresa":"NADA","username":"ana","password":"senha-123"})", 401},
      {"unknown user", R"({"codigoEmpresa":"DEMO","username":"ninguem","password":"senha-123"})", 401},
      {"inactive user", R"({"codigoEmpresa":"DEMO","username":"inativo","password":"senha-123"})", 403},
      {"missing company", R"({"username":"ana","password":"senha-123"})", 400},
      {"number as password", R"({"codigoEmpresa":"DEMO","username":"ana","password":123456})", 400},
      {"malformed JSON", R"({"codigoEmpresa":"DEMO",)", 400},
      {"array body", R"([1,2])", 400},
  };
  for (auto& c : cases) {
    // A new client for each case, so an empty cookie map proves that this refusal set no cookie.
    Client cli = srv.client();
    auto r = cli.send("POST", "/api/Auth/v1/login", c.body);
    expect_refusal(r, c.status, c.what);
    EXPECT_TRUE(cli.cookies.empty()) << c.what;
  }

  // No session, or a forged one: 401 everywhere but the session calls.
  for (auto path : {"/api/Usuarios/v1", "/api/Usuarios/v1/me", "/api/Permissoes/v1", "/api/Config/v1/empresa",
                    "/api/Auth/v1/validate"}) {
    // The same client is used twice, first with no cookie and then with an invented one; both must
    // look alike to the server.
    Client anon = srv.client();
    expect_refusal(anon.get(path), 401, path);
    anon.cookies["tw_session"] = "forjado";
    expect_refusal(anon.get(path), 401, path);
  }

  // Four more failures for ana (one above) reach the limit; then even the right password is refused.
  for (int i = 0; i < 4; ++i)
    srv.client().post("/api/Auth/v1/login", {{"codigoEmpresa", "DEMO"}, {"username", "ana"}, {"password", "x"}});
  // One failure in the table plus four in the loop make five. This sixth attempt has the correct
  // password, so 429 can come only from the failure count and not from the credentials.
  auto blocked = srv.client().post("/api/Auth/v1/login",
                                   {{"codigoEmpresa", "DEMO"}, {"username", "ana"}, {"password", "senha-123"}});
  expect_refusal(blocked, 429, "throttled");
  // Other users of the same address are not locked out.
  EXPECT_NO_THROW(srv.login_admin());
}

// Two companies live on one server. The second tries each kind of access to a user of the first by
// id and gets 404, the same answer as for an id that does not exist. The demo data is read again
// at the end to show it was left alone.
TEST(Tenancy, AnotherCompanySeesNothingOfDemo) {
  TestServer srv;
  Client demo = srv.login_admin();
  UserRef ana = srv.create_user("ana", {{"Clientes", 'Q'}});
  Client other = srv.login_other_company();
  std::string id = std::to_string(ana.id);

  auto list = other.get("/api/Usuarios/v1");
  ASSERT_EQ(list.status, 200);
  // The list holds just the company's own administrator, although admin and ana exist in the other
  // company.
  ASSERT_EQ(list.body["data"].size(), 1u);
  EXPECT_EQ(list.body["data"][0]["username"], "chefe");

  expect_refusal(other.get("/api/Usuarios/v1/" + id), 404, "get");
  expect_refusal(other.put("/api/Usuarios/v1/" + id, {{"nome", "Invadido"}}), 404, "put");
  expect_refusal(other.del("/api/Usuarios/v1/" + id), 404, "delete");
  expect_refusal(other.get("/api/Permissoes/v1?IdUsuario=" + id), 404, "permissions read");
  // The body is well formed, so the 404 is about the user id and not about the rows sent.
  expect_refusal(other.put("/api/Permissoes/v1/" + id, json::array({{{"codPagina", 2}, {"flgAcesso", "E"}}})), 404,
                 "permissions write");
  // The path has no company id, so the record changed must come from the session. The demo
  // company's name is checked below.
  ASSERT_EQ(other.put("/api/Config/v1/empresa", {{"nome", "Outra Lavanderia"}}).status, 200);

  // Read by the owner after the refused PUT and DELETE: the user still exists and has its original
  // name.
  EXPECT_EQ(demo.get("/api/Usuarios/v1/" + id).body["data"]["nome"], "Usuário ana");
  EXPECT_EQ(demo.get("/api/Config/v1/empresa").body["data"]["nome"], "Lavanderia Demonstração");
  // The same username may exist in both companies, and logs into its own.
  EXPECT_EQ(other
                .post("/api/Usuarios/v1",
                      {{"nome", "Ana"}, {"email", "ana@outra.com"}, {"username", "ana"}, {"desSenha", "outra-123"}})
                .status,
            201);
  // ana now exists in both companies with different passwords; the company code decides which one
  // is checked.
  EXPECT_NO_THROW(srv.login("DEMO", "ana", "senha-123"));
}

// Runs a table of calls as two users: leitor has level Q on two pages, which lets it read but not
// write, and nada has no page at all. The calls run in order on one server, so a change made by
// one row is visible to those after it.
TEST(Permissions, EnforcedPerPageAndLevel) {
  TestServer srv;
  Client admin = srv.login_admin();
  UserRef leitor = srv.create_user("leitor", {{"Usuários", 'Q'}, {"Configurações", 'Q'}});
  UserRef nada = srv.create_user("nada", {});
  Client q = srv.login_as(leitor);
  Client n = srv.login_as(nada);
  std::string nid = std::to_string(nada.id);
  // Taken after both users are created, so a later difference could come only from the calls in
  // the table.
  int64_t before = user_count(admin);

  // who points to the client that makes the call, and a null body means that the request has none.
  struct Case {
    Client* who;
    std::string method, path;
    json body;
    int status;
  } cases[] = {
      {&q, "GET", "/api/Usuarios/v1", nullptr, 200},
      {&q, "GET", "/api/Usuarios/v1/" + nid, nullptr, 200},
      {&q,
       "POST",
       "/api/Usuarios/v1",
       {{"nome", "X"}, {"email", "x@x.com"}, {"username", "x"}, {"desSenha", "123456"}},
       403},
      {&q, "PUT", "/api/Usuarios/v1/" + nid, {{"nome", "Mudado"}}, 403},
      {&q, "DELETE", "/api/Usuarios/v1/" + nid, nullptr, 403},
      {&q, "GET", "/api/Permissoes/v1?IdUsuario=" + nid, nullptr, 200},
      {&q, "PUT", "/api/Permissoes/v1/" + nid, json::array({{{"codPagina", 2}, {"flgAcesso", "E"}}}), 403},
      {&q, "GET", "/api/Config/v1/empresa", nullptr, 200},
      {&q, "PUT", "/api/Config/v1/empresa", {{"nome", "Mudada"}}, 403},
      {&n, "GET", "/api/Usuarios/v1", nullptr, 403},
      {&n, "GET", "/api/Config/v1/empresa", nullptr, 403},
      {&n, "GET", "/api/Permissoes/v1?IdUsuario=" + std::to_string(leitor.id), nullptr, 403},
      // Everybody reads their own permissions and record.
      {&n, "GET", "/api/Permissoes/v1?IdUsuario=" + nid, nullptr, 200},
      {&n, "GET", "/api/Permissoes/v1", nullptr, 200},
      {&n, "GET", "/api/Usuarios/v1/me", nullptr, 200},
      {&n, "PUT", "/api/Usuarios/v1/me", {{"nome", "Eu Mesmo"}}, 200},
      {&n, "GET", "/api/Auth/v1/validate", nullptr, 200},
  };
  for (auto& c : cases) {
    // A null body must be turned into an empty string here, since dump() would send the text
    // "null".
    auto r = c.who->send(c.method, c.path, c.body.is_null() ? "" : c.body.dump());
    std::string what = c.method + " " + c.path;
    if (c.status >= 400)
      expect_refusal(r, c.status, what);
    else
      EXPECT_EQ(r.status, c.status) << what << ": " << r.text;
  }
  EXPECT_EQ(user_count(admin), before);
  // This name was set by nada through /me, the one write that its lack of permissions still
  // allows.
  EXPECT_EQ(admin.get("/api/Usuarios/v1/" + nid).body["data"]["nome"], "Eu Mesmo");
  EXPECT_EQ(admin.get("/api/Config/v1/empresa").body["data"]["nome"], "Lavanderia Demonstração");

  // A permission change takes effect on the next request, without a new login.
  ASSERT_EQ(
      admin
          .put("/api/Permissoes/v1/" + std::to_string(leitor.id), json::array({{{"codPagina", 2}, {"flgAcesso", "E"}}}))
          .status,
      200);
  // The same kind of call by the same client was refused with 403 in the table. The edit right on
  // page 2 is what opens it now.
  EXPECT_EQ(q.put("/api/Usuarios/v1/" + nid, {{"nome", "Agora Pode"}}).status, 200);
}

// One user is taken through creation, search, updates, deactivation and deletion. Each step builds
// on the one before, so the passwords and sessions used must follow this order.
TEST(Usuarios, RoundTrip) {
  TestServer srv;
  Client admin = srv.login_admin();
  auto cr = admin.post("/api/Usuarios/v1", {{"nome", "Beatriz Souza"},
                                            {"email", "bia@lavanderia.com.br"},
                                            {"username", "bia"},
                                            {"desSenha", "bia-senha"},
                                            {"isActive", "Y"}});
  ASSERT_EQ(cr.status, 201) << cr.text;
  // For a single user data is the object itself, not a list with one element.
  json u = cr.body["data"];
  std::string id = std::to_string(u["idUsuario"].get<int64_t>());
  EXPECT_EQ(u["isActive"], "Y");
  for (auto* k : {"createdAt", "updatedAt", "updatedBy"}) EXPECT_TRUE(u.contains(k)) << k;
  for (auto* secret : {"desSenha", "senhaHash", "senha_hash", "password"}) EXPECT_FALSE(u.contains(secret)) << secret;
  // Encoded Argon2 hashes carry the algorithm's name, so searching the raw text finds a leaked
  // hash under whatever field name it has.
  EXPECT_EQ(cr.text.find("argon2"), std::string::npos);

  expect_refusal(admin.post("/api/Usuarios/v1",
                            {{"nome", "Outra"}, {"email", "o@o.com"}, {"username", "BIA"}, {"desSenha", "123456"}}),
                 409, "username taken, any case");

  // Search, filter, order, paging.
  admin.post("/api/Usuarios/v1",
             {{"nome", "Carlos"}, {"email", "carlos@x.com"}, {"username", "carlos"}, {"desSenha", "123456"}});
  auto l = admin.get("/api/Usuarios/v1?defFilter=souza&pageNum=1&itemsPerPage=10");
  ASSERT_EQ(l.body["data"].size(), 1u);
  EXPECT_EQ(l.body["data"][0]["username"], "bia");
  auto p = admin.get("/api/Usuarios/v1?newOrderBy=username%20desc&pageNum=2&itemsPerPage=1");
  // The users are admin, bia and carlos: 3 records at 1 per page give 3 pages, and the second in
  // descending order is bia.
  EXPECT_EQ(p.body["pagination"], json({{"totalRecords", 3}, {"pageNum", 2}, {"itemsPerPage", 1}, {"totalPages", 3}}));
  EXPECT_EQ(p.body["data"][0]["username"], "bia");  // carlos, bia, admin
  // An oversized page is cut to 1000 instead of being refused, unlike a negative size, which gives
  // 400.
  EXPECT_EQ(admin.get("/api/Usuarios/v1?itemsPerPage=50000").body["pagination"]["itemsPerPage"], 1000);

  // Update without a password keeps it; senhaHash changes it and ends the user's sessions.
  Client bia = srv.login("DEMO", "bia", "bia-senha");
  // Starts from the record as the server returned it, the way a client would send it back. It
  // contains no password field, so this first update leaves the password alone.
  json merged = u;
  merged["nome"] = "Beatriz S.";
  ASSERT_EQ(admin.put("/api/Usuarios/v1/" + id, merged).status, 200);
  // Read with the session opened before the update, so a change of name does not log the user out.
  EXPECT_EQ(bia.get("/api/Usuarios/v1/me").body["data"]["nome"], "Beatriz S.");
  merged["senhaHash"] = "nova-senha";
  ASSERT_EQ(admin.put("/api/Usuarios/v1/" + id, merged).status, 200);
  EXPECT_EQ(bia.get("/api/Usuarios/v1/me").status, 401);
  // The login helper reports a refused login by throwing, so this shows that the old password no
  // longer works.
  EXPECT_THROW(srv.login("DEMO", "bia", "bia-senha"), std::runtime_error);
  Client bia2 = srv.login("DEMO", "bia", "nova-senha");

  // Own record: name, e-mail and password; the username and status stay.
  ASSERT_EQ(bia2.put("/api/Usuarios/v1/me", {{"nome", "Bia"},
                                             {"email", "bia@novo.com"},
                                             {"username", "hacker"},
                                             {"isActive", "N"},
                                             {"senhaHash", "terceira"}})
                .status,
            200);
  // The session that changed its own password still works here, unlike the earlier change made by
  // the administrator.
  json me = bia2.get("/api/Usuarios/v1/me").body["data"];
  EXPECT_EQ(me["nome"], "Bia");
  // The username and status sent to /me are ignored, not refused: the PUT returned 200 and both
  // keep their old values.
  EXPECT_EQ(me["username"], "bia");
  EXPECT_EQ(me["isActive"], "Y");
  EXPECT_NO_THROW(srv.login("DEMO", "bia", "terceira"));

  // Deactivation ends the sessions and blocks login; deletion removes.
  ASSERT_EQ(admin.put("/api/Usuarios/v1/" + id, {{"isActive", "N"}}).status, 200);
  // bia2 could still read its record a moment ago, so the 401 comes from the deactivation.
  EXPECT_EQ(bia2.get("/api/Usuarios/v1/me").status, 401);
  expect_refusal(admin.put("/api/Usuarios/v1/me", {{"email", "sem-arroba"}}), 400, "bad e-mail on /me");
  // The administrator's own id is looked up through /me, and deleting that account is refused.
  expect_refusal(admin.del("/api/Usuarios/v1/" +
                           std::to_string(admin.get("/api/Usuarios/v1/me").body["data"]["idUsuario"].get<int64_t>())),
                 400, "delete self");
  EXPECT_EQ(admin.del("/api/Usuarios/v1/" + id).status, 200);
  expect_refusal(admin.get("/api/Usuarios/v1/" + id), 404, "deleted");
}

// Checks that every page has a row for a user, granted or not, and that an update merges the rows
// it receives into the existing ones.
TEST(Permissoes, RowsPerPageAndMerge) {
  TestServer srv;
  Client admin = srv.login_admin();
  UserRef u = srv.create_user("caixa", {{"Pagamentos", 'E'}, {"Pedidos", 'Q'}});
  std::string id = std::to_string(u.id);
  auto r = admin.get("/api/Permissoes/v1?IdUsuario=" + id + "&pageNum=1&itemsPerPage=1000&newOrderBy=desModulo");
  ASSERT_EQ(r.status, 200) << r.text;
  // Twelve rows come back although the user was given two pages; pages without a grant are listed
  // too, with "N".
  ASSERT_EQ(r.body["data"].size(), 12u);
  // Keyed by page name, so the checks do not depend on the order of the rows.
  std::map<std::string, std::string> flags;
  for (auto& row : r.body["data"]) {
    for (auto* k : {"codPagina", "flgAcesso", "nome", "desPagina", "desModulo"}) EXPECT_TRUE(row.contains(k)) << k;
    flags[row["desPagina"]] = row["flgAcesso"];
  }
  EXPECT_EQ(flags["Pagamentos"], "E");
  EXPECT_EQ(flags["Pedidos"], "Q");
  EXPECT_EQ(flags["Usuários"], "N");
  EXPECT_EQ(flags["Permissões"], "N");

  // Only the rows sent change.
  int cod_pedidos = 0;
  // The code is looked up by name instead of being fixed in the test; it is used again in the
  // refused bodies below.
  for (auto& row : r.body["data"])
    if (row["desPagina"] == "Pedidos") cod_pedidos = row["codPagina"];
  // The row is sent back with its descriptive fields, as a client would have received it, and
  // these extras do no harm.
  ASSERT_EQ(admin
                .put("/api/Permissoes/v1/" + id, json::array({{{"codPagina", cod_pedidos},
                                                               {"flgAcesso", "E"},
                                                               {"nome", "Pedidos"},
                                                               {"desPagina", "Pedidos"},
                                                               {"desModulo", "Wash"}}}))
                .status,
            200);
  auto login = srv.client().post("/api/Auth/v1/login",
                                 {{"codigoEmpresa", "DEMO"}, {"username", "caixa"}, {"password", "senha-123"}});
  // The session record groups pages by module, so they are flattened into one map. It is a second
  // view of the same permissions and must agree with them.
  std::map<std::string, std::string> session_flags;
  for (auto& m : login.body["lstModulos"])
    for (auto& p : m["lstPaginas"]) session_flags[p["desPagina"]] = p["flgAcesso"];
  EXPECT_EQ(session_flags["Pedidos"], "E");
  // Pagamentos was not in the list sent, so its grant must survive the update.
  EXPECT_EQ(session_flags["Pagamentos"], "E");
  EXPECT_EQ(session_flags["Clientes"], "N");

  for (auto& [what, body] : std::vector<std::pair<std::string, json>>{
           {"unknown page", json::array({{{"codPagina", 999}, {"flgAcesso", "E"}}})},
           {"bad flag", json::array({{{"codPagina", cod_pedidos}, {"flgAcesso", "X"}}})},
           {"object instead of list", {{"codPagina", cod_pedidos}}},
           {"half valid list", json::array({{{"codPagina", 1}, {"flgAcesso", "E"}}, {{"codPagina", "abc"}}})}}) {
    // In the half valid list the first row is acceptable and the second has text as its code. The
    // list must be refused as a whole.
    expect_refusal(admin.put("/api/Permissoes/v1/" + id, body), 400, what);
  }
  // The half valid list stored nothing.
  auto again = admin.get("/api/Permissoes/v1?IdUsuario=" + id).body["data"];
  // The valid row asked for "E" on page 1. The check relies on the default order putting that page
  // first.
  EXPECT_EQ(again[0]["flgAcesso"], "N");
}

// Sends bodies with one bad field each, checks that the record is unchanged, then saves a good
// body and compares it field by field.
TEST(Empresa, RecordReadAndValidatedUpdate) {
  TestServer srv;
  Client admin = srv.login_admin();
  json rec = admin.get("/api/Config/v1/empresa").body["data"];
  // Only the presence of each key is required, so a field that has not been filled in may be null
  // or empty.
  for (auto* k : {"id", "nome", "cnpj", "endereco", "cidade", "uf", "telefone", "email", "logoUrl"})
    EXPECT_TRUE(rec.contains(k)) << k;

  json good = {{"id", rec["id"]},
               {"nome", "Lavanderia Bolha"},
               {"cnpj", "12.345.678/0001-99"},
               {"endereco", "Rua A, 1"},
               {"cidade", "São Paulo"},
               {"uf", "SP"},
               {"telefone", "(11) 98765-4321"},
               {"email", "contato@bolha.com.br"},
               {"logoUrl", "https://bolha.com.br/logo.png"}};
  // Copies the good body and replaces one field, so each case can be refused for just one reason.
  // Capturing by reference is fine because good outlives the lambda.
  auto bad = [&](std::string key, json value) {
    json b = good;
    b[key] = value;
    return b;
  };
  // The faults are small: the CNPJ has 13 digits instead of 14, the phone has 9, the e-mail merely
  // starts with a space, and the name is made of spaces, which counts as empty.
  struct Case {
    std::string what;
    json body;
  } cases[] = {{"empty name", bad("nome", "  ")},
               {"short CNPJ", bad("cnpj", "12.345.678/0001-9")},
               {"bad e-mail", bad("email", " contato@bolha.com")},
               {"short phone", bad("telefone", "(11) 9876-543")},
               {"bad state", bad("uf", "XX")},
               {"number as name", bad("nome", 42)}};
  for (auto& c : cases) expect_refusal(admin.put("/api/Config/v1/empresa", c.body), 400, c.what);
  EXPECT_EQ(admin.get("/api/Config/v1/empresa").body["data"]["nome"], "Lavanderia Demonstração");

  ASSERT_EQ(admin.put("/api/Config/v1/empresa", good).status, 200);
  json saved = admin.get("/api/Config/v1/empresa").body["data"];
  // Values must come back exactly as sent. The CNPJ and phone keep their punctuation here, unlike
  // a customer's CPF, which is reduced to digits.
  for (auto& [k, v] : good.items()) EXPECT_EQ(saved[k], v) << k;
}

// Uploads are accepted by their leading bytes and their size, whatever the file is called. At the
// end the files on disk are counted, so a refused upload that left something behind would show up.
TEST(Storage, UploadCheckedByContentAndSize) {
  TestServer srv;
  Client admin = srv.login_admin();
  // The eight bytes are the PNG signature and the rest is filler, so acceptance depends on the
  // signature and not on a complete image.
  std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, 'x');
  // The file name carries path steps on purpose; the address returned must contain nothing of it.
  auto r = admin.upload("/api/Storage/upload", png, "../../etc/passwd.png");
  ASSERT_EQ(r.status, 200) << r.text;
  std::string url = r.body["data"][0]["url"];
  ASSERT_EQ(url.rfind(srv.base_url() + "/", 0), 0u) << url;
  EXPECT_EQ(url.find("passwd"), std::string::npos);
  // The base address is cut off to leave the path. A client without a session fetches the file, so
  // reading an upload needs no login.
  auto file = srv.client().get(url.substr(srv.base_url().size()));
  EXPECT_EQ(file.status, 200);
  EXPECT_EQ(file.text, png);
  EXPECT_EQ(file.header("Content-Type"), "image/png");
  // nosniff tells browsers to keep to the declared type instead of guessing one from the content.
  EXPECT_EQ(file.header("X-Content-Type-Options"), "nosniff");

  // The length must be given because the text holds zero bytes and would otherwise end after
  // "RIFF": 4 + 4 + 8 makes 16.
  std::string webp = std::string("RIFF\0\0\0\0WEBPVP8 ", 16) + std::string(50, 'w');
  EXPECT_EQ(admin.upload("/api/Storage/upload", webp, "a.webp").status, 200);
  // Exactly 5 * 1024 * 1024 = 5242880 bytes. Replacing three bytes with the three of the JPEG
  // signature keeps the size, so this sits right on the limit.
  std::string five_mib(5 * 1024 * 1024, 'j');
  five_mib.replace(0, 3, "\xFF\xD8\xFF");
  EXPECT_EQ(admin.upload("/api/Storage/upload", five_mib, "grande.jpg").status, 200);

  // Content and part name vary while the file name stays "x.png", so a good extension must not
  // rescue a bad file. One more byte on the largest accepted file is enough for 413.
  struct Case {
    std::string what, content, field;
    int status;
  } cases[] = {
      {"text named .png", "<html>not an image</html>", "file", 415},
      {"svg", "<svg xmlns='http://www.w3.org/2000/svg'/>", "file", 415},
      {"5 MiB + 1 byte", five_mib + "j", "file", 413},
      {"empty", "", "file", 400},
      {"wrong part name", png, "imagem", 400},
  };
  for (auto& c : cases)
    expect_refusal(admin.upload("/api/Storage/upload", c.content, "x.png", c.field), c.status, c.what);
  expect_refusal(admin.upload("/api/Storage/upload", std::string(7 * 1024 * 1024, 'a')), 413, "body over the limit");
  // The slashes are sent as %2F, so the path steps appear only once the server decodes the name.
  expect_refusal(srv.client().get("/api/Storage/arquivos/1/..%2F..%2Ftidewell.db"), 404, "traversal");
  // This content was accepted from the administrator, so the missing session is the reason for the
  // refusal.
  expect_refusal(srv.client().upload("/api/Storage/upload", png), 401, "no session");
  // Three accepted files, nothing else written.
  size_t files = 0;
  // Walks subdirectories too and counts regular files only, so the folders themselves do not
  // affect the total.
  for (auto& e : std::filesystem::recursive_directory_iterator(srv.storage_dir()))
    if (e.is_regular_file()) ++files;
  EXPECT_EQ(files, 3u);
}

// Sends bad bodies, query values, ids and routes as an administrator, so no refusal can be blamed
// on missing rights.
TEST(Http, BadInputsNeverStoreOrCrash) {
  TestServer srv;
  Client admin = srv.login_admin();
  int64_t before = user_count(admin);
  // Bodies are raw text so that broken JSON can be sent. Five characters are too few for a
  // password, and six spaces are refused although they are long enough. An unknown path gives 404,
  // a known path with an unsupported method 405.
  struct Case {
    std::string what, method, path, body;
    int status;
  } cases[] = {
      {"malformed JSON", "POST", "/api/Usuarios/v1", R"({"nome": "A", )", 400},
      {"empty body", "POST", "/api/Usuarios/v1", "", 400},
      {"list instead of object", "POST", "/api/Usuarios/v1", R"([{"nome":"A"}])", 400},
      {"number as name", "POST", "/api/Usuarios/v1",
       R"({"nome":7,"email":"a@b.com","username":"a","desSenha":"123456"})", 400},
      {"object as e-mail", "POST", "/api/Usuarios/v1", R"({"nome":"A","email":{},"username":"a","desSenha":"123456"})",
       400},
      {"missing username", "POST", "/api/Usuarios/v1", R"({"nome":"A","email":"a@b.com","desSenha":"123456"})", 400},
      {"short password", "POST", "/api/Usuarios/v1",
       R"({"nome":"A","email":"a@b.com","username":"a","desSenha":"12345"})", 400},
      {"blank password", "POST", "/api/Usuarios/v1",
       R"({"nome":"A","email":"a@b.com","username":"a","desSenha":"      "})", 400},
      {"invalid e-mail", "POST", "/api/Usuarios/v1", R"({"nome":"A","email":"a@b","username":"a","desSenha":"123456"})",
       400},
      {"bad isActive", "POST", "/api/Usuarios/v1",
       R"({"nome":"A","email":"a@b.com","username":"a","desSenha":"123456","isActive":"talvez"})", 400},
      {"order outside whitelist", "GET", "/api/Usuarios/v1?newOrderBy=senha_hash%20asc", "", 400},
      {"order with SQL", "GET", "/api/Usuarios/v1?newOrderBy=nome%3B%20DROP%20TABLE%20usuarios", "", 400},
      {"order direction", "GET", "/api/Usuarios/v1?newOrderBy=nome%20sideways", "", 400},
      {"page zero", "GET", "/api/Usuarios/v1?pageNum=0", "", 400},
      {"page text", "GET", "/api/Usuarios/v1?pageNum=abc", "", 400},
      {"negative size", "GET", "/api/Usuarios/v1?itemsPerPage=-5", "", 400},
      {"non-numeric id", "GET", "/api/Usuarios/v1/abc", "", 400},
      {"id with SQL", "DELETE", "/api/Usuarios/v1/1%20OR%201=1", "", 400},
      {"unknown route", "GET", "/api/Nada/v1", "", 404},
      {"wrong method", "PATCH", "/api/Usuarios/v1", "{}", 405},
  };
  for (auto& c : cases) expect_refusal(admin.send(c.method, c.path, c.body), c.status, c.what);

  // SQL metacharacters in the search are plain text: no match, no error, nothing changed.
  for (std::string f : {"%27%20OR%20%271%27%3D%271", "%25", "_", "%22%3B%20DROP%20TABLE%20usuarios%3B--", "%5C"}) {
    auto r = admin.get("/api/Usuarios/v1?defFilter=" + f);
    EXPECT_EQ(r.status, 200) << f << r.text;
    // Decoded, "%25" is a percent sign, which with the underscore is a LIKE wildcard. Taken as
    // wildcards they would match the existing admin user, so zero rows shows that they are treated
    // as literal characters.
    EXPECT_EQ(r.body["data"].size(), 0u) << f;
  }
  EXPECT_EQ(user_count(admin), before);
}

// Checks two allowed origins and one foreign origin, on normal calls, preflights and refusals.
TEST(Http, CorsForTheHostAndConfiguredOrigins) {
  TestServer srv({"--allow-origin", "http://localhost:5173"});
  Client admin = srv.login_admin();
  for (std::string origin : {"tidewell://localhost", "http://localhost:5173"}) {
    auto r = admin.get("/api/Usuarios/v1/me", {{"Origin", origin}});
    // The origin must be echoed exactly, because browsers reject "*" for requests with
    // credentials.
    EXPECT_EQ(r.header("Access-Control-Allow-Origin"), origin);
    EXPECT_EQ(r.header("Access-Control-Allow-Credentials"), "true");
    // Since the reply depends on the origin, Vary keeps a cache from serving one origin's headers
    // to another.
    EXPECT_NE(r.header("Vary").find("Origin"), std::string::npos);
    // A preflight is sent by the browser without cookies, so it has to succeed without a session.
    auto pre = srv.client().send("OPTIONS", "/api/Usuarios/v1", "", "",
                                 {{"Origin", origin},
                                  {"Access-Control-Request-Method", "PUT"},
                                  {"Access-Control-Request-Headers", "content-type"}});
    EXPECT_EQ(pre.status, 204) << origin;
    EXPECT_EQ(pre.header("Access-Control-Allow-Origin"), origin);
    EXPECT_NE(pre.header("Access-Control-Allow-Methods").find("PUT"), std::string::npos);
    // Refusals carry the headers too, so the client can read the message.
    EXPECT_EQ(srv.client().get("/api/Usuarios/v1", {{"Origin", origin}}).header("Access-Control-Allow-Origin"), origin);
  }
  // The session is valid here; what a foreign origin lacks is the headers that would let its page
  // read the reply.
  auto evil = admin.get("/api/Usuarios/v1/me", {{"Origin", "https://evil.example"}});
  EXPECT_FALSE(evil.has_header("Access-Control-Allow-Origin"));
  EXPECT_FALSE(evil.has_header("Access-Control-Allow-Credentials"));
  auto pre = srv.client().send("OPTIONS", "/api/Usuarios/v1", "", "", {{"Origin", "https://evil.example"}});
  EXPECT_FALSE(pre.has_header("Access-Control-Allow-Origin"));
  // Integer division by 100 gives the status class, so any reply from 200 to 299 would fail.
  EXPECT_NE(pre.status / 100, 2);
}

// The Secure flag follows the configured public address; with the default one, the first session
// test expects it to be absent.
TEST(Http, SecureCookiesWhenPublicUrlIsHttps) {
  TestServer srv({"--public-url", "https://lavanderia.exemplo.com.br"});
  Client c = srv.client();
  auto r = c.post("/api/Auth/v1/login",
                  {{"codigoEmpresa", "DEMO"}, {"username", "admin"}, {"password", TestServer::kAdminPassword}});
  ASSERT_EQ(r.status, 200);
  EXPECT_NE(cookie_header(r, "tw_session").find("; Secure"), std::string::npos);
  EXPECT_NE(cookie_header(r, "tw_refresh").find("; Secure"), std::string::npos);
  // The six bytes of the GIF signature are enough for the upload to be accepted.
  auto up = c.upload("/api/Storage/upload", std::string("GIF89a", 6) + "xx");
  // The returned address starts with the public URL, not with the one the test uses to reach the
  // server.
  EXPECT_EQ(up.body["data"][0]["url"].get<std::string>().rfind("https://lavanderia.exemplo.com.br/api/Storage/", 0),
            0u);
}

// Adds a company through the command line while the server is running and logs into it, then
// checks that a repeated code and a short password are refused.
TEST(Cli, CompanyAdd) {
  TestServer srv;
  UserRef chefe = srv.create_company("LAVA2");
  Client c = srv.login_as(chefe);
  auto me = c.get("/api/Usuarios/v1/me");
  EXPECT_EQ(me.body["data"]["username"], "chefe");
  std::string out;
  // The code is sent in lower case and still clashes with the stored "LAVA2". A refusal shows as a
  // non-zero exit code.
  EXPECT_NE(TestServer::run_cli({"company", "add", "--db", srv.db_url(), "--code", "lava2", "--name", "Dup",
                                 "--admin-user", "x", "--admin-password", "123456"},
                                &out),
            0);
  // The message must name the code in its stored upper-case form, although "lava2" was typed.
  EXPECT_NE(out.find("LAVA2"), std::string::npos) << out;
  // L3 is a new code, so the three-character password is what makes this call fail.
  EXPECT_NE(TestServer::run_cli({"company", "add", "--db", srv.db_url(), "--code", "L3", "--name", "Curta",
                                 "--admin-user", "x", "--admin-password", "123"},
                                &out),
            0);
}
