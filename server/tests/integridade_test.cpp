// Data integrity against the real server: reads that leave the kept answers alone, one session
// refresh shared by requests that meet it together, a stage already reached that writes nothing,
// input bounds, served uploads, and the company's own time zone.
#include <chrono>
#include <ctime>
#include <thread>

#include "pedidos_test.h"
#include "store/db.h"

using namespace tw::test;
using namespace tw::test::pedidos;

namespace {

std::string nome_na_lista(Client& c, int64_t rol) {
  auto r = c.get("/api/Pedidos/v1?pageNum=1&itemsPerPage=10&defFilter=" + std::to_string(rol));
  EXPECT_EQ(r.status, 200) << r.text;
  for (auto& p : r.body["data"])
    if (p["rol"] == rol) return p["nomeCliente"];
  return "";
}

}  // namespace

// How the data generation is seen from outside: the order list is kept in memory until the
// generation moves. The test renames the customer behind the server's back (its own connection
// to the same database, which this server process does not count), so a list answered from
// memory still shows the old name. Every payment read in between must leave that answer kept;
// a real write through the server then drops it.
TEST(Integridade, PaymentReadsLeaveTheDataGenerationAlone) {
  TestServer srv({"--cache-seconds", "120"});
  Client c = srv.login_admin();
  auto d = demo(c);
  int64_t rol = criar(c, corpo(d.cliente, {{d.produtos[0], 40}}));
  auto cobranca = c.post("/api/Pagamentos/v1/cobrar", {{"pedidoRol", rol}, {"valor", 40}, {"formaPagamento", "PIX"}});
  ASSERT_EQ(cobranca.status, 201) << cobranca.text;
  const std::string id = cobranca.body["data"]["transacaoId"];
  const std::string antigo = nome_na_lista(c, rol);
  ASSERT_FALSE(antigo.empty());

  {
    auto pool = tw::store::open_pool(srv.db_url(), 1);
    auto db = pool->lease();
    ASSERT_EQ(db->exec("UPDATE pedidos SET nome_cliente = ? WHERE rol = ?", {std::string("Renomeado por fora"), rol}),
              1);
  }
  EXPECT_EQ(nome_na_lista(c, rol), antigo) << "the list is not kept in memory: the check below proves nothing";

  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(c.get("/api/Pagamentos/v1/pedido/" + std::to_string(rol)).status, 200);
    ASSERT_EQ(c.get("/api/Pagamentos/v1/status/" + id).status, 200);
    ASSERT_EQ(c.get("/api/Pagamentos/v1?pageNum=1&itemsPerPage=10").status, 200);
  }
  EXPECT_EQ(nome_na_lista(c, rol), antigo) << "a payment read moved the data generation";

  // A write through the server does move it.
  ASSERT_EQ(c.put("/api/Pedidos/v1/" + std::to_string(rol), {{"observacao", "x"}}).status, 200);
  EXPECT_EQ(nome_na_lista(c, rol), "Renomeado por fora");
}

// Two requests that meet one expired session refresh together: both get the same new session.
// The rotated secret presented after the grace window is a replay: the whole chain ends.
TEST(Integridade, ConcurrentRefreshesShareOneRotation) {
  TestServer srv;
  Client c = srv.login_admin();
  const auto inicial = c.cookies;

  std::vector<Client> clientes(2, srv.client());
  std::vector<Response> respostas(2);
  for (auto& k : clientes) k.cookies = inicial;
  std::vector<std::thread> ts;
  for (int i = 0; i < 2; ++i)
    ts.emplace_back([&, i] { respostas[i] = clientes[i].post("/api/Auth/v1/refresh", json::object()); });
  for (auto& t : ts) t.join();
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(respostas[i].status, 200) << i << ": " << respostas[i].text;
    EXPECT_EQ(clientes[i].get("/api/Auth/v1/validate").status, 200) << i;
  }
  EXPECT_EQ(clientes[0].cookies["tw_session"], clientes[1].cookies["tw_session"]);
  EXPECT_EQ(clientes[0].cookies["tw_refresh"], clientes[1].cookies["tw_refresh"]);
  EXPECT_NE(clientes[0].cookies["tw_session"], inicial.at("tw_session"));
  // The rotated session itself no longer opens anything.
  EXPECT_EQ(c.get("/api/Auth/v1/validate").status, 401);

  // The new secret keeps working as usual: a later refresh rotates again.
  Client atual = srv.client();
  atual.cookies = clientes[0].cookies;
  ASSERT_EQ(atual.post("/api/Auth/v1/refresh", json::object()).status, 200);
  ASSERT_EQ(atual.get("/api/Auth/v1/validate").status, 200);

  std::this_thread::sleep_for(std::chrono::milliseconds(5500));
  Client replay = srv.client();
  replay.cookies = inicial;
  EXPECT_EQ(replay.post("/api/Auth/v1/refresh", json::object()).status, 401);
  // Every session of that chain is gone, the current one included; other logins are untouched.
  EXPECT_EQ(atual.get("/api/Auth/v1/validate").status, 401);
  Client outra = srv.login_admin();
  EXPECT_EQ(outra.get("/api/Auth/v1/validate").status, 200);
  Client depois = srv.client();
  depois.cookies = atual.cookies;
  EXPECT_EQ(depois.post("/api/Auth/v1/refresh", json::object()).status, 401);
}

// A piece already at P checked again at the conference: accepted, and nothing written.
TEST(Integridade, StageAlreadyReachedWritesNothing) {
  TestServer srv;
  Client c = srv.login_admin();
  auto d = demo(c);
  int64_t rol = criar(c, corpo(d.cliente, {{d.produtos[0], 10, "AP"}}));
  const std::string item = "/api/PedidosProdutos/v1/" + std::to_string(rol) + "/item/1";
  for (auto etapa : {"A", "P"}) ASSERT_EQ(c.patch(item + "/etapa", {{"novaEtapa", etapa}}).status, 200);
  const auto antes = c.get(item + "/historico").body["data"].size();
  ASSERT_EQ(antes, 2u);

  Client conf = srv.login_as(srv.create_user("conferente", {{"Conferência", 'Q'}}));
  auto r = conf.patch(item + "/etapa", {{"novaEtapa", "P"}, {"observacao", "Conferência efetuada"}});
  ASSERT_EQ(r.status, 200) << r.text;
  EXPECT_NE(r.body["processMessage"].get<std::string>().find("nada foi alterado"), std::string::npos);
  auto h = c.get(item + "/historico").body["data"];
  EXPECT_EQ(h.size(), antes);
  for (auto& e : h) EXPECT_NE(e["etapaAnterior"], e["etapaNova"]) << e.dump();
  // Any other stage it already has is still refused.
  recusa(c.patch(item + "/etapa", {{"novaEtapa", "A"}}), 409, "", "back to A");
}

// Bounds on what an order and a product may hold; pictures served inert.
TEST(Integridade, InputBounds) {
  TestServer srv;
  Client c = srv.login_admin();
  auto d = demo(c);
  auto linha = [&](json extra) {
    json b = corpo(d.cliente, {{d.produtos[0], 10}});
    b["produtos"][0].update(extra);
    return b;
  };
  struct Caso {
    const char* oque;
    json corpo;
    int status;
    const char* trecho;
  };
  json obsLonga = corpo(d.cliente, {{d.produtos[0], 10}});
  obsLonga["observacao"] = std::string(2001, 'o');
  json caro = corpo(d.cliente, {{d.produtos[0], 100000.01}});
  json totalAlto = corpo(d.cliente, {{d.produtos[0], 100000}});
  totalAlto["produtos"][0]["quantidade"] = 11;
  totalAlto["valorTotal"] = 1100000;
  Caso casos[] = {
      {"brand too long", linha({{"marca", std::string(101, 'm')}}), 400, "marca"},
      {"note too long", obsLonga, 400, "observacao"},
      {"javascript picture", linha({{"urlFoto", "javascript:alert(1)"}}), 400, "foto"},
      {"data picture", linha({{"urlFoto", "data:image/png;base64,AAAA"}}), 400, "foto"},
      {"picture with a space", linha({{"urlFoto", "https://x.test/a b.png"}}), 400, "foto"},
      {"price above the ceiling", caro, 400, "Preço inválido"},
      {"total above the ceiling", totalAlto, 400, "limite"},
      {"https picture",
       linha({{"urlFoto", "https://fotos.exemplo.com.br/camisa.jpg"}, {"marca", std::string(100, 'm')}}), 201, ""},
      {"picture of this server", linha({{"urlFoto", "/api/Storage/arquivos/1/abcdefgh.png"}}), 201, ""},
  };
  for (auto& k : casos) {
    auto r = c.post("/api/Pedidos/v1", k.corpo);
    if (k.status == 201)
      EXPECT_EQ(r.status, 201) << k.oque << ": " << r.text;
    else
      recusa(r, k.status, k.trecho, k.oque);
  }
  int64_t rol = criar(c, corpo(d.cliente, {{d.produtos[0], 10}}));
  recusa(c.put("/api/Pedidos/v1/" + std::to_string(rol), {{"observacao", std::string(2001, 'o')}}), 400, "",
         "update note");

  auto produto = [&](json extra) {
    json p = {{"desProduto", "Tapete"}, {"precoPadrao", 50}, {"isActive", "Y"}};
    p.update(extra);
    return c.post("/api/Produtos/v1", p);
  };
  recusa(produto({{"urlImagem", "javascript:alert(1)"}}), 400, "imagem", "product picture");
  recusa(produto({{"precoPadrao", 100000.01}}), 400, "no máximo", "product price");
  EXPECT_EQ(produto({{"urlImagem", "http://fotos.test/tapete.png"}}).status, 201);

  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  auto up = c.upload("/api/Storage/upload", png);
  ASSERT_EQ(up.status, 200) << up.text;
  std::string url = up.body["data"][0]["url"];
  auto served = c.get(url.substr(url.find("/api/")));
  ASSERT_EQ(served.status, 200);
  EXPECT_EQ(served.header("Content-Security-Policy"), "sandbox");
}

// The company's time zone comes from the IANA database: a shop in Rio Branco (UTC-5) sees its
// history in its own hours. Unknown names are refused by the command.
TEST(Integridade, CompanyTimeZone) {
  TestServer srv;
  Client c = srv.login_admin();
  auto d = demo(c);
  std::string out;
  EXPECT_NE(TestServer::run_cli({"company", "set-timezone", "--db", srv.db_url(), "--code", "DEMO", "--tz", "Lua/Base"},
                                &out),
            0);
  EXPECT_NE(out.find("desconhecido"), std::string::npos) << out;

  auto formatada = [&](int64_t rol) {
    auto h = c.get("/api/Pedidos/v1/obterHistoricoPedido/" + std::to_string(rol)).body["data"];
    EXPECT_FALSE(h.empty());
    return std::pair{h[0]["dataAlteracao"].get<std::string>(), h[0]["dataFormatada"].get<std::string>()};
  };
  // "2025-03-10T15:07:09Z" shifted by `horas` -> "10/03/2025 12:07"
  auto local = [](const std::string& iso, int horas) {
    std::tm tm{};
    strptime(iso.c_str(), "%Y-%m-%dT%H:%M:%S", &tm);
    time_t s = timegm(&tm) + horas * 3600;
    char buf[32];
    std::strftime(buf, sizeof buf, "%d/%m/%Y %H:%M", gmtime_r(&s, &tm));
    return std::string(buf);
  };
  auto [iso, sp] = formatada(criar(c, corpo(d.cliente, {{d.produtos[0], 10}})));
  EXPECT_EQ(sp, local(iso, -3));

  ASSERT_EQ(
      TestServer::run_cli(
          {"company", "set-timezone", "--db", srv.db_url(), "--code", "DEMO", "--tz", "America/Rio_Branco"}, &out),
      0)
      << out;
  auto [iso2, rb] = formatada(criar(c, corpo(d.cliente, {{d.produtos[0], 10}})));
  EXPECT_EQ(rb, local(iso2, -5));
}
