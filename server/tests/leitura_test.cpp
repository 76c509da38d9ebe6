// The orders list's read path against the real server: the name search through its trigram
// index finds what a plain LIKE over the orders found, follows every write, and the totals kept
// per filter match the rows; the answers kept in memory are dropped only by writes of their own
// company and data, and a checked session only by a session, user or permission change.
#include <cctype>
#include <chrono>
#include <cstdio>
#include <functional>
#include <set>
#include <thread>

#include "pedidos_test.h"
#include "store/db.h"

using namespace tw::test;
using namespace tw::test::pedidos;

namespace {

std::set<std::string> nomes(const Response& r) {
  std::set<std::string> out;
  for (auto& p : r.body["data"]) out.insert(p["nomeCliente"].get<std::string>());
  return out;
}

std::string codificar(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char ch : s) {
    if (std::isalnum(ch) || ch == '-' || ch == '.')
      out += char(ch);
    else {
      out += '%';
      out += hex[ch >> 4];
      out += hex[ch & 15];
    }
  }
  return out;
}

// Runs SQL on the server's database behind its back (a connection of its own, which this server
// process does not count as a write).
void por_fora(const TestServer& srv, const std::string& sql, const tw::store::Params& params) {
  auto pool = tw::store::open_pool(srv.db_url(), 1);
  auto db = pool->lease();
  db->exec(sql, params);
}

struct Empresa {
  Client c;
  int64_t produto = 0;
  int64_t cliente(const std::string& nome) {
    auto r = c.post("/api/Clientes/v1", {{"nome", nome}, {"celular", "(11) 90000-0000"}, {"flgTipoCliente", "F"}});
    EXPECT_EQ(r.status, 201) << r.text;
    return r.body["data"][0]["codCliente"].get<int64_t>();
  }
  int64_t pedido(int64_t cli) { return criar(c, corpo(cli, {{produto, 10}})); }
};

Empresa nova_empresa(TestServer& srv, const std::string& codigo) {
  Empresa e{srv.login_as(srv.create_company(codigo))};
  auto prod = e.c.post("/api/Produtos/v1", {{"desProduto", "Camisa"}, {"precoPadrao", 10}});
  EXPECT_EQ(prod.status, 201) << prod.text;
  e.produto = prod.body["data"][0]["codProduto"];
  return e;
}

}  // namespace

TEST(LeituraPedidos, SearchFindsWhatTheLikeFoundAndFollowsWrites) {
  TestServer srv({"--cache-seconds", "0"});  // every answer from the database (one change is made behind its back)
  auto e = nova_empresa(srv, "BUSCA");
  const std::vector<std::string> todos = {"Ana Lima",        "JOÃO Sá", "Maria da Conceição",
                                          "Bruno 100% Dias", "ana_b",   "Anabela Souza"};
  for (auto& n : todos) e.pedido(e.cliente(n));
  using S = std::set<std::string>;
  struct Caso {
    std::string texto;
    S esperado;
  };
  // Case folds for ASCII only and accents are kept, as the LIKE over the orders always did;
  // under 3 characters the trigram index cannot help and the plain LIKE decides alone.
  std::vector<Caso> casos = {
      {"ana", {"Ana Lima", "ana_b", "Anabela Souza"}},
      {"ANA", {"Ana Lima", "ana_b", "Anabela Souza"}},
      {"an", {"Ana Lima", "ana_b", "Anabela Souza"}},
      {"bela sou", {"Anabela Souza"}},
      {"ção", {"Maria da Conceição"}},
      {"conceicao", {}},
      {"CONCEIÇÃO", {}},
      {"joão", {}},
      {"JOÃO", {"JOÃO Sá"}},
      {"jo", {"JOÃO Sá"}},
      {"sá", {"JOÃO Sá"}},
      {"100%", {"Bruno 100% Dias"}},
      {"a_b", {"ana_b"}},
      {"a%b", {}},
      {"\"ana\"", {}},
      {"xyz", {}},
      // The ROL and the status label count too (every order here is still in "Estoque").
      {"1", {"Ana Lima", "Bruno 100% Dias"}},
      {"100", {"Bruno 100% Dias"}},
      {"estoq", {"Ana Lima", "JOÃO Sá", "Maria da Conceição", "Bruno 100% Dias", "ana_b", "Anabela Souza"}},
  };
  for (auto& k : casos) {
    auto r = e.c.get("/api/Pedidos/v1?itemsPerPage=50&defFilter=" + codificar(k.texto));
    ASSERT_EQ(r.status, 200) << k.texto << r.text;
    EXPECT_EQ(nomes(r), k.esperado) << k.texto;
    EXPECT_EQ(r.body["pagination"]["totalRecords"], k.esperado.size()) << k.texto;
  }

  // The index follows creation, changes and deletion of orders.
  auto total = [&](const std::string& texto) {
    return e.c.get("/api/Pedidos/v1?defFilter=" + codificar(texto)).body["pagination"]["totalRecords"].get<int64_t>();
  };
  int64_t zu = e.cliente("Zuleica Prado");
  EXPECT_EQ(total("uleic"), 0);
  int64_t r1 = e.pedido(zu), r2 = e.pedido(zu);
  EXPECT_EQ(total("uleic"), 2);
  ASSERT_EQ(e.c.put("/api/Pedidos/v1/" + std::to_string(r1), {{"observacao", "sem goma"}}).status, 200);
  ASSERT_EQ(e.c.patch("/api/Pedidos/v1/" + std::to_string(r1) + "/status", {{"novoStatus", "S"}}).status, 200);
  EXPECT_EQ(total("uleic"), 2);
  ASSERT_EQ(e.c.del("/api/Pedidos/v1/" + std::to_string(r2)).status, 200);
  EXPECT_EQ(total("uleic"), 1);
  EXPECT_EQ(total("ZULEICA prado"), 1);
  // A name changed in the orders table by other means is found under the new name.
  por_fora(srv, "UPDATE pedidos SET nome_cliente = ? WHERE rol = ? AND cod_cliente = ?",
           {std::string("Zuleide Prado"), r1, zu});
  EXPECT_EQ(total("uleid"), 1);
  EXPECT_EQ(total("uleic"), 0);
}

TEST(LeituraPedidos, TotalsKeptPerFilterMatchTheRows) {
  TestServer srv;
  auto e = nova_empresa(srv, "TOTAIS");
  auto cli = e.cliente("Cliente Total");
  std::vector<int64_t> rols;
  for (int i = 0; i < 6; ++i) rols.push_back(e.pedido(cli));
  auto url = [&](int64_t rol, const char* resto = "") { return "/api/Pedidos/v1/" + std::to_string(rol) + resto; };
  ASSERT_EQ(e.c.patch(url(rols[0], "/status"), {{"novoStatus", "S"}}).status, 200);
  ASSERT_EQ(e.c.patch(url(rols[1], "/status"), {{"novoStatus", "C"}, {"observacao", "desistiu"}}).status, 200);
  ASSERT_EQ(e.c.patch(url(rols[2], "/payment"), {{"novoStatus", "C"}}).status, 200);
  ASSERT_EQ(e.c.patch(url(rols[3], "/payment"), {{"novoStatus", "I"}}).status, 200);
  auto end = e.c.get("/api/Clientes/v1/" + std::to_string(cli)).body["data"][0]["lstEnderecos"];
  if (!end.empty())
    ASSERT_EQ(e.c.patch(url(rols[3], "/delivery"), {{"novaForma", "E"}, {"codEndereco", end[0]["codEndereco"]}}).status,
              200);
  ASSERT_EQ(e.c.del(url(rols[4])).status, 200);
  for (std::string f1 : {"", "flgSituacaoPedido=E", "flgSituacaoPedido=S", "flgSituacaoPedido=C"})
    for (std::string f2 : {"", "flgSituacaoPagamento=P", "flgSituacaoPagamento=C", "flgSituacaoPagamento=I"})
      for (std::string f3 : {"", "flgFormaEntrega=R", "flgFormaEntrega=E"}) {
        std::string q = "/api/Pedidos/v1?itemsPerPage=100&" + f1 + "&" + f2 + "&" + f3;
        auto r = e.c.get(q);
        ASSERT_EQ(r.status, 200) << q << r.text;
        EXPECT_EQ(r.body["pagination"]["totalRecords"], r.body["data"].size()) << q;
        // The same filters by another path (a customer filter counts the rows themselves).
        auto contado = e.c.get(q + "&codCliente=" + std::to_string(cli));
        EXPECT_EQ(contado.body["pagination"]["totalRecords"], r.body["data"].size()) << q;
      }
  EXPECT_EQ(e.c.get("/api/Pedidos/v1").body["pagination"]["totalRecords"], 5);
  // A page past the end still tells the total.
  auto alem = e.c.get("/api/Pedidos/v1?pageNum=9&itemsPerPage=2&flgSituacaoPedido=E");
  EXPECT_TRUE(alem.body["data"].empty());
  EXPECT_EQ(alem.body["pagination"]["totalRecords"], 3);
}

// Each sort and filter is read through the index chosen for it; the same list asked with the
// customer filter (the company has one customer) is read another way and must agree, row for
// row and page by page.
TEST(LeituraPedidos, EverySortAndFilterAgreesWithTheCustomerPath) {
  TestServer srv({"--cache-seconds", "0"});
  auto e = nova_empresa(srv, "ORDENS");
  auto cli = e.cliente("Cliente Ordem");
  std::vector<int64_t> rols;
  for (int i = 0; i < 9; ++i) rols.push_back(e.pedido(cli));
  auto url = [&](int64_t rol, const char* resto) { return "/api/Pedidos/v1/" + std::to_string(rol) + resto; };
  for (int i : {0, 1, 2}) ASSERT_EQ(e.c.patch(url(rols[i], "/status"), {{"novoStatus", "S"}}).status, 200);
  ASSERT_EQ(e.c.patch(url(rols[3], "/status"), {{"novoStatus", "C"}, {"observacao", "desistiu"}}).status, 200);
  for (int i : {1, 4}) ASSERT_EQ(e.c.patch(url(rols[i], "/payment"), {{"novoStatus", "C"}}).status, 200);
  ASSERT_EQ(e.c.patch(url(rols[5], "/payment"), {{"novoStatus", "I"}}).status, 200);
  ASSERT_EQ(e.c.put(url(rols[6], ""), {{"dtaPrazo", "2030-01-02T12:00:00Z"}}).status, 200);

  auto roles = [](const Response& r) {
    std::vector<int64_t> out;
    for (auto& p : r.body["data"]) out.push_back(p["rol"].get<int64_t>());
    return out;
  };
  const std::string cliente = "&codCliente=" + std::to_string(cli);
  for (std::string campo : {"", "rol", "nomeCliente", "valor", "dtaEmissao", "dtaPrazo", "dtaConclusao",
                            "flgSituacaoPedido", "flgSituacaoPagamento", "flgFormaEntrega"})
    for (std::string dir : {"asc", "desc"})
      for (const std::string& filtro :
           std::vector<std::string>{"", "&flgSituacaoPedido=S", "&flgSituacaoPagamento=C", "&flgFormaEntrega=R",
                                    "&flgSituacaoPedido=E&flgSituacaoPagamento=P", "&defFilter=estoq",
                                    "&defFilter=" + std::to_string(rols[7])}) {
        if (campo.empty() && dir == "desc") continue;
        const std::string ordem = campo.empty() ? "" : "&newOrderBy=" + campo + "%20" + dir;
        const std::string q = "/api/Pedidos/v1?itemsPerPage=100" + ordem + filtro;
        auto r = e.c.get(q);
        ASSERT_EQ(r.status, 200) << q << r.text;
        auto outro = e.c.get(q + cliente);
        ASSERT_EQ(outro.status, 200) << q << outro.text;
        EXPECT_EQ(roles(r), roles(outro)) << q;
        EXPECT_EQ(r.body["pagination"]["totalRecords"], r.body["data"].size()) << q;
        // A middle page is the matching slice of the whole list.
        auto pagina = e.c.get("/api/Pedidos/v1?pageNum=2&itemsPerPage=3" + ordem + filtro);
        ASSERT_EQ(pagina.status, 200) << q;
        auto todos = roles(r);
        std::vector<int64_t> fatia(todos.begin() + std::min<size_t>(3, todos.size()),
                                   todos.begin() + std::min<size_t>(6, todos.size()));
        EXPECT_EQ(roles(pagina), fatia) << q;
      }
}

// Deep pages by deadline, issue date and ROL start their walk at the block that holds them:
// they must be the very pages the plain walk reads (asked with a delivery filter every order
// matches), before and after statuses, deadlines and the active flag change behind the
// server's back, and the kept block counts must stay those of the rows.
TEST(LeituraPedidos, DeepPagesStartAtTheirBlock) {
  TestServer srv({"--cache-seconds", "0"});
  auto e = nova_empresa(srv, "FUNDO");
  auto cli = e.cliente("Cliente Fundo");
  e.pedido(cli);  // ROL 1, far from the others: a block of its own
  auto pool = tw::store::open_pool(srv.db_url(), 1);
  auto db = pool->lease();
  const int64_t empresa = db->scalar_i64("SELECT id FROM empresas WHERE codigo = 'FUNDO'");
  auto dia = [](int d, int h) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "2026-%02d-%02dT%02d:00:00Z", 1 + d / 28, 1 + d % 28, h);
    return std::string(buf);
  };
  // 14,000 orders over a few dozen days, many on the same hour; S, C and E; one in 11 inactive;
  // one in 9 without a deadline (last in that sort).
  for (int lote = 0; lote < 28; ++lote) {
    std::string sql =
        "INSERT INTO pedidos (empresa_id, rol, cod_cliente, nome_cliente, valor_total_cents, dta_emissao, dta_prazo, "
        "prazo_ordem, flg_situacao_pedido, flg_situacao_pagamento, flg_forma_entrega, is_active, created_at, "
        "updated_at) VALUES ";
    tw::store::Params ps;
    for (int i = 0; i < 500; ++i) {
      const int n = lote * 500 + i;
      const std::string prazo = n % 9 == 0 ? "9999-12-31T23:59:59Z" : dia(n % 37, n % 3);
      sql += i ? ", (?, ?, ?, 'Cliente Fundo', 1000, ?, ?, ?, ?, 'P', 'R', ?, ?, ?)"
               : "(?, ?, ?, 'Cliente Fundo', 1000, ?, ?, ?, ?, 'P', 'R', ?, ?, ?)";
      ps.insert(ps.end(), {empresa, int64_t{100000 + n}, cli, dia((n * 7) % 53, n % 24),
                           n % 9 == 0 ? tw::store::Value(nullptr) : tw::store::Value(prazo), prazo,
                           std::string(n % 2 == 0   ? "S"
                                       : n % 7 == 0 ? "C"
                                                    : "E"),
                           std::string(n % 11 ? "Y" : "N"), dia(0, 0), dia(0, 0)});
    }
    db->exec(sql, ps);
  }
  auto roles = [](const Response& r) {
    std::vector<int64_t> out;
    for (auto& p : r.body["data"]) out.push_back(p["rol"].get<int64_t>());
    return out;
  };
  auto conferir = [&](const char* quando) {
    for (std::string ordem :
         {"", "dtaPrazo%20asc", "dtaPrazo%20desc", "dtaEmissao%20asc", "dtaEmissao%20desc", "rol%20asc", "rol%20desc"})
      for (std::string filtro : {"", "&flgSituacaoPedido=S"}) {
        const std::string base =
            "/api/Pedidos/v1?itemsPerPage=40" + (ordem.empty() ? "" : "&newOrderBy=" + ordem) + filtro;
        const int64_t total = e.c.get(base).body["pagination"]["totalRecords"].get<int64_t>();
        ASSERT_GT(total, 5200) << base;
        const int64_t ultima = (total - 1) / 40 + 1;
        for (int64_t pagina : {int64_t{126}, int64_t{127}, ultima / 2 + 1, ultima - 1, ultima, ultima + 1}) {
          const std::string q = base + "&pageNum=" + std::to_string(pagina);
          auto r = e.c.get(q);
          auto plano = e.c.get(q + "&flgFormaEntrega=R");
          ASSERT_EQ(r.status, 200) << q << r.text;
          EXPECT_EQ(roles(r), roles(plano)) << quando << " " << q;
          EXPECT_EQ(r.body["pagination"]["totalRecords"], total) << quando << " " << q;
          if (pagina <= ultima) EXPECT_FALSE(r.body["data"].empty()) << quando << " " << q;
        }
      }
    // The kept counts are the rows' own.
    for (auto [ordem, chave] :
         {std::pair{"P", "substr(prazo_ordem, 1, 10)"}, std::pair{"E", "substr(dta_emissao, 1, 10)"},
          std::pair{"R", "CAST(rol / 1000 AS TEXT)"}}) {
      const std::string contado =
          std::string("SELECT ") + chave +
          " AS bloco, flg_situacao_pedido AS s, COUNT(*) AS n FROM pedidos WHERE empresa_id = ? "
          "AND is_active = 'Y' GROUP BY " +
          chave + ", flg_situacao_pedido";
      const std::string guardado =
          "SELECT bloco, flg_situacao_pedido AS s, total AS n FROM pedido_blocos WHERE empresa_id = ? AND ordem = ? "
          "AND total <> 0";
      auto texto = [](const tw::store::Rows& rows) {
        std::set<std::string> out;
        for (auto& r : rows) out.insert(r.str("bloco") + "/" + r.str("s") + "=" + r.str("n"));
        return out;
      };
      EXPECT_EQ(texto(db->query(guardado, {empresa, std::string(ordem)})), texto(db->query(contado, {empresa})))
          << quando << " " << ordem;
    }
  };
  conferir("as inserted");
  db->exec("UPDATE pedidos SET flg_situacao_pedido = 'S' WHERE empresa_id = ? AND rol % 13 = 0", {empresa});
  db->exec("UPDATE pedidos SET is_active = 'N' WHERE empresa_id = ? AND rol % 17 = 0", {empresa});
  db->exec("UPDATE pedidos SET is_active = 'Y' WHERE empresa_id = ? AND rol % 33 = 0", {empresa});
  db->exec(
      "UPDATE pedidos SET prazo_ordem = '2027-03-01T10:00:00Z', dta_emissao = '2025-12-31T08:00:00Z' "
      "WHERE empresa_id = ? AND rol % 19 = 0",
      {empresa});
  ASSERT_EQ(e.c.patch("/api/Pedidos/v1/1/status", {{"novoStatus", "S"}}).status, 200);
  conferir("after the changes");
}

// Kept answers are observed by changing rows behind the server's back: an answer still kept
// shows the old value.
TEST(LeituraPedidos, KeptAnswersFollowTheirOwnCompanyAndData) {
  TestServer srv({"--cache-seconds", "120"});
  auto a = nova_empresa(srv, "LOJAA");
  auto b = nova_empresa(srv, "LOJAB");
  int64_t cli_a = a.cliente("Cliente A"), cli_b = b.cliente("Cliente B");
  a.pedido(cli_a);
  int64_t rol_b = b.pedido(cli_b);
  auto nome_b = [&] {
    return b.c.get("/api/Pedidos/v1?itemsPerPage=5").body["data"][0]["nomeCliente"].get<std::string>();
  };
  auto produto_b = [&] { return b.c.get("/api/Produtos/v1").body["data"][0]["desProduto"].get<std::string>(); };
  auto pedido_b = [&] {
    return b.c.get("/api/Pedidos/v1/" + std::to_string(rol_b)).body["data"][0]["observacao"].get<std::string>();
  };
  ASSERT_EQ(nome_b(), "Cliente B");
  ASSERT_EQ(produto_b(), "Camisa");
  ASSERT_EQ(pedido_b(), "");
  por_fora(srv,
           "UPDATE pedidos SET nome_cliente = 'Renomeado', observacao = 'por fora' WHERE rol = ? AND cod_cliente = ?",
           {rol_b, cli_b});
  por_fora(srv, "UPDATE produtos SET des_produto = 'Calça' WHERE cod_produto = ?", {b.produto});
  ASSERT_EQ(nome_b(), "Cliente B") << "the list is not kept in memory: the checks below prove nothing";
  ASSERT_EQ(produto_b(), "Camisa") << "the products are not kept in memory: the checks below prove nothing";

  struct Caso {
    const char* oque;
    std::function<void()> escrever;
    bool lista, pedido, produtos;
  };
  std::vector<Caso> casos = {
      {"an order of another company", [&] { a.pedido(cli_a); }, true, true, true},
      {"a customer of another company", [&] { a.cliente("Outro A"); }, true, true, true},
      // A new order is a write to no order kept: the list changes, the kept order stays.
      {"an order of the company", [&] { b.pedido(cli_b); }, false, true, true},
      {"the kept order itself",
       [&] {
         ASSERT_EQ(b.c.put("/api/Pedidos/v1/" + std::to_string(rol_b), {{"observacao", "x"}}).status, 200);
       },
       false, false, true},
      {"a product of the company",
       [&] {
         ASSERT_EQ(
             b.c.put("/api/Produtos/v1/" + std::to_string(b.produto), {{"desProduto", "Calça"}, {"precoPadrao", 10}})
                 .status,
             200);
       },
       true, false, false},
  };
  for (auto& k : casos) {
    // Fill (or keep) the three answers, change them behind the back, then write through the server.
    nome_b();
    produto_b();
    pedido_b();
    const std::string lista = nome_b(), produto = produto_b(), pedido = pedido_b();
    por_fora(
        srv,
        "UPDATE pedidos SET nome_cliente = nome_cliente || '+', observacao = observacao || '+' WHERE rol = ? AND cod_cliente = ?",
        {rol_b, cli_b});
    por_fora(srv, "UPDATE produtos SET des_produto = des_produto || '+' WHERE cod_produto = ?", {b.produto});
    k.escrever();
    EXPECT_EQ(nome_b() == lista, k.lista) << k.oque << ": the order list";
    EXPECT_EQ(pedido_b() == pedido, k.pedido) << k.oque << ": the order";
    EXPECT_EQ(produto_b() == produto, k.produtos) << k.oque << ": the products";
  }
}

TEST(LeituraPedidos, CheckedSessionOutlivesDataWritesNotPermissionChanges) {
  TestServer srv({"--cache-seconds", "120"});
  auto outra = nova_empresa(srv, "OUTRA");
  Client admin = srv.login_admin();
  auto d = demo(admin);
  auto u = srv.create_user("balcao", {{"Pedidos", 'E'}, {"Novo Pedido", 'E'}});
  auto outro = srv.create_user("outro", {{"Pedidos", 'Q'}});
  Client c = srv.login_as(u);
  auto sessao_vale = [&] { return c.get("/api/Pedidos/v1/proximoRol").status; };
  ASSERT_EQ(sessao_vale(), 200);
  // The session ends behind the server's back: only the kept check still lets it in.
  por_fora(srv, "DELETE FROM sessoes WHERE usuario_id = ?", {u.id});
  ASSERT_EQ(sessao_vale(), 200) << "the session check is not kept in memory: the checks below prove nothing";
  criar(admin, corpo(d.cliente, {{d.produtos[0], 10}}));
  criar(c, corpo(d.cliente, {{d.produtos[0], 10}}));
  ASSERT_EQ(admin
                .put("/api/Produtos/v1/" + std::to_string(d.produtos[0]),
                     {{"desProduto", "Camisa Social"}, {"precoPadrao", 12}})
                .status,
            200);
  EXPECT_EQ(sessao_vale(), 200) << "a data write dropped the checked session";
  // Users of another shop change: this shop's checked sessions stay.
  ASSERT_EQ(outra.c
                .post("/api/Usuarios/v1",
                      {{"nome", "Ana"}, {"email", "ana@outra.com"}, {"username", "ana"}, {"desSenha", "outra-123"}})
                .status,
            201);
  EXPECT_EQ(sessao_vale(), 200) << "a user created in another company dropped the checked session";
  // Another user's permissions change in the same company: its checked sessions are checked again.
  auto linhas = admin.get("/api/Permissoes/v1?IdUsuario=" + std::to_string(outro.id)).body["data"];
  ASSERT_FALSE(linhas.empty());
  ASSERT_EQ(admin
                .put("/api/Permissoes/v1/" + std::to_string(outro.id),
                     json::array({{{"codPagina", linhas[0]["codPagina"]}, {"flgAcesso", "N"}}}))
                .status,
            200);
  EXPECT_EQ(sessao_vale(), 401);
}

// A kept page of an order list follows the lists it belongs to (its status, or none; the orders
// that move with the status: a sort by status, a search) and the orders it shows: a line's stage
// changes only its own order's row, a status change leaves the lists of no status alone, a new
// order leaves the other statuses' lists alone. Kept pages are told from pages read again by
// marking every row behind the server's back before the write.
TEST(LeituraPedidos, AListPageFollowsItsListsAndItsOwnOrders) {
  TestServer srv({"--cache-seconds", "120"});
  auto e = nova_empresa(srv, "LISTAS");
  const int64_t co = e.cliente("Olga Antiga"), cy = e.cliente("Yara Saída"), cz = e.cliente("Zeca Cancelado"),
                cx = e.cliente("Xavier Novo");
  const int64_t o = e.pedido(co), y = e.pedido(cy), z = e.pedido(cz), x = e.pedido(cx);
  auto status = [&](int64_t rol, const char* novo) {
    auto r = e.c.patch("/api/Pedidos/v1/" + std::to_string(rol) + "/status",
                       {{"novoStatus", novo}, {"observacao", "teste"}});
    ASSERT_EQ(r.status, 200) << r.text;
  };
  status(y, "S");
  status(z, "C");
  const std::vector<std::pair<std::string, int64_t>> listas = {
      {"?itemsPerPage=1&newOrderBy=rol%20desc", x},  // no status, the newest
      {"?itemsPerPage=1&newOrderBy=rol%20asc", o},   // no status, the oldest
      {"?flgSituacaoPedido=E&itemsPerPage=1&newOrderBy=rol%20asc", o},
      {"?flgSituacaoPedido=S&itemsPerPage=1", y},
      {"?flgSituacaoPedido=C&itemsPerPage=1", z},
      {"?itemsPerPage=1&newOrderBy=flgSituacaoPedido%20asc", z},
      {"?itemsPerPage=1&defFilter=Olga", o},
  };
  auto ler = [&] {
    std::vector<std::string> out;
    for (auto& [q, _] : listas) {
      auto r = e.c.get("/api/Pedidos/v1" + q);
      EXPECT_EQ(r.status, 200) << q << ": " << r.text;
      out.push_back(r.text);
    }
    return out;
  };
  for (auto& [q, rol] : listas) {
    auto r = e.c.get("/api/Pedidos/v1" + q);
    ASSERT_EQ(r.body["data"].size(), 1u) << q << ": " << r.text;
    ASSERT_EQ(r.body["data"][0]["rol"], rol) << q;
  }
  int64_t w = 0;  // the order the third case creates, for Olga: the newest
  struct Caso {
    const char* oque;
    std::function<void()> escrever;
    std::vector<bool> mantida;  // per list: still the page kept before the write
  };
  const std::vector<Caso> casos = {
      {"a line's stage of the newest order",
       [&] {
         auto r = e.c.patch("/api/PedidosProdutos/v1/" + std::to_string(x) + "/etapa", {{"novaEtapa", "L"}});
         ASSERT_EQ(r.status, 200) << r.text;
       },
       {false, true, true, true, true, true, true}},
      {"a new order (E)", [&] { w = e.pedido(co); }, {false, false, false, true, true, false, false}},
      {"an order not shown leaving the shop (E to S)",
       [&] { status(x, "S"); },
       {true, true, false, false, false, false, false}},
      {"the newest order cancelled (its charges too)",
       [&] { status(w, "C"); },
       {false, false, false, false, false, false, false}},
      {"an order's observation",
       [&] {
         ASSERT_EQ(e.c.put("/api/Pedidos/v1/" + std::to_string(o), {{"observacao", "x"}}).status, 200);
       },
       {false, false, false, false, false, false, false}},
  };
  for (auto& k : casos) {
    ler();
    const auto antes = ler();
    por_fora(srv, "UPDATE pedidos SET observacao = observacao || '+' WHERE cod_cliente IN (?, ?, ?, ?)",
             {co, cy, cz, cx});
    k.escrever();
    const auto depois = ler();
    for (size_t i = 0; i < listas.size(); ++i)
      EXPECT_EQ(depois[i] == antes[i], k.mantida[i]) << k.oque << ": " << listas[i].first;
  }
}

// The administration commands change the database from another process; the server keeps what
// it checked for minutes here, yet a password reset ends the user's kept session within moments,
// and a command that fails (it wrote nothing) leaves what is kept alone.
TEST(LeituraPedidos, AnAdministrationCommandReachesTheRunningServer) {
  TestServer srv({"--cache-seconds", "600"});
  Client admin = srv.login_admin();
  auto d = demo(admin);
  auto u = srv.create_user("balcao", {{"Pedidos", 'E'}});
  Client c = srv.login_as(u);
  auto sessao_vale = [&] { return c.get("/api/Pedidos/v1?itemsPerPage=5").status; };
  auto nome = [&] { return admin.get("/api/Pedidos/v1?itemsPerPage=5").body["data"][0]["nomeCliente"]; };
  criar(admin, corpo(d.cliente, {{d.produtos[0], 10}}));
  ASSERT_EQ(sessao_vale(), 200);
  const json antes = nome();
  por_fora(srv, "UPDATE pedidos SET nome_cliente = 'Por fora'", {});
  ASSERT_EQ(nome(), antes) << "the list is not kept in memory: the checks below prove nothing";

  std::string out;
  ASSERT_NE(TestServer::run_cli({"user", "reset-password", "--db", srv.db_url(), "--code", "DEMO", "--user", "ninguem",
                                 "--password", "nova-senha-1"},
                                &out),
            0);
  std::this_thread::sleep_for(std::chrono::seconds(1));  // four looks at the count
  EXPECT_EQ(nome(), antes) << "a command that wrote nothing dropped the kept answers";
  EXPECT_EQ(sessao_vale(), 200);

  ASSERT_EQ(TestServer::run_cli({"user", "reset-password", "--db", srv.db_url(), "--code", "DEMO", "--user", "balcao",
                                 "--password", "nova-senha-1"},
                                &out),
            0)
      << out;
  int status = 200;
  for (int i = 0; i < 100 && status == 200; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    status = sessao_vale();
  }
  EXPECT_EQ(status, 401) << "the reset from the command line left the user's kept session valid";
  EXPECT_EQ(nome(), "Por fora") << "an answer kept from before the command was served after it";
}

// The old store emptied itself at 1,000 answers, so with more distinct paths than that an answer
// asked again was read again. An answer still kept shows the row as it was before a change
// behind the server's back; every answer must still follow the writes made through the server.
TEST(LeituraPedidos, MoreDistinctAnswersThanTheOldCapStayKept) {
  TestServer srv({"--cache-seconds", "120"});
  auto e = nova_empresa(srv, "MUITAS");
  const int64_t cli = e.cliente("Cliente Muitas");
  const int64_t rol = e.pedido(cli);
  const std::string caminho = "/api/Pedidos/v1/" + std::to_string(rol);
  auto obs = [&](const std::string& path) {
    auto r = e.c.get(path);
    EXPECT_EQ(r.status, 200) << path << ": " << r.text;
    return r.status == 200 ? r.body["data"][0]["observacao"].get<std::string>() : std::string("?");
  };
  auto lista = [&](int i) { return "/api/Pedidos/v1?pageNum=1&itemsPerPage=5&tela=" + std::to_string(i); };
  ASSERT_EQ(obs(caminho), "");
  por_fora(srv, "UPDATE pedidos SET observacao = 'por fora' WHERE rol = ? AND cod_cliente = ?", {rol, cli});
  ASSERT_EQ(obs(caminho), "") << "the order is not kept in memory: the checks below prove nothing";

  // 1,500 other answers, each computed after the change and showing it.
  for (int i = 0; i < 1500; ++i) {
    const std::string path = i % 2 ? lista(i) : caminho + "?tela=" + std::to_string(i);
    ASSERT_EQ(obs(path), "por fora") << path;
    if (i % 250 == 249) ASSERT_EQ(obs(caminho), "") << "the order asked again was dropped after " << i + 1;
  }
  EXPECT_EQ(obs(caminho), "");
  EXPECT_EQ(obs(caminho + "?tela=0"), "por fora") << "kept answers of other paths";

  // A write through the server reaches every kept answer of the order and the lists.
  ASSERT_EQ(e.c.put(caminho, {{"observacao", "nova"}}).status, 200);
  for (const std::string& path : {caminho, caminho + "?tela=0", caminho + "?tela=1498", lista(1), lista(1499)})
    EXPECT_EQ(obs(path), "nova") << path;
}

namespace {
constexpr const char* kSegredoWebhook = "segredo-do-webhook-0123456789";
}  // namespace

// Each write path of one order drops that order's kept answer at once and keeps the other
// orders'; a path that does not name its order, and a change of the customer every order embeds,
// drop them all. Answers kept are told from answers read again by marking both orders' rows
// behind the server's back before the write: only an answer read again shows the mark.
TEST(LeituraPedidos, AWriteToOneOrderKeepsTheOtherOrdersAnswers) {
  TestServer srv({"--cache-seconds", "120", "--pix-webhook-secret", kSegredoWebhook});
  Client c = srv.login_admin();
  auto d = demo(c);
  auto cliente = c.get("/api/Clientes/v1/" + std::to_string(d.cliente));
  ASSERT_EQ(cliente.status, 200) << cliente.text;
  ASSERT_FALSE(cliente.body["data"][0]["lstEnderecos"].empty()) << "the demo customer has no address";
  const int64_t endereco = cliente.body["data"][0]["lstEnderecos"][0]["codEndereco"];
  // Two lines of 30 and 20: 50 in all.
  auto novo = [&] { return criar(c, corpo(d.cliente, {{d.produtos[0], 30}, {d.produtos[1], 20}})); };
  auto ler = [&](int64_t rol) { return c.get("/api/Pedidos/v1/" + std::to_string(rol)); };
  auto ok = [](const Response& r, int status, const std::string& oque) {
    EXPECT_EQ(r.status, status) << oque << ": " << r.text;
    return r;
  };
  auto pagar = [&](int64_t rol, double valor) {
    return ok(c.post("/api/Pagamentos/v1/registrar-manual",
                     {{"pedidoRol", rol}, {"valor", valor}, {"formaPagamento", "DINHEIRO"}, {"parcelas", 1}}),
              201, "payment");
  };
  auto cobrar = [&](int64_t rol) {
    return ok(c.post("/api/Pagamentos/v1/cobrar",
                     {{"pedidoRol", rol}, {"valor", 50}, {"formaPagamento", "PIX"}, {"parcelas", 1}}),
              201, "PIX charge");
  };
  const std::string etapa = "/api/PedidosProdutos/v1/";
  const int64_t um = novo();
  std::string transacao;  // made by `antes`, used by `escrever`

  struct Caso {
    const char* oque;
    std::function<void(int64_t)> antes;     // before the answers are kept
    std::function<void(int64_t)> escrever;  // the write to order x
    bool um_mantido, x_mantido;
    std::function<void(const Response&)> confere;  // order x's answer after it
  };
  auto nada = [](int64_t) {};
  auto campo = [](const char* nome, const char* valor) {
    return [=](const Response& r) {
      ASSERT_EQ(r.status, 200) << r.text;
      EXPECT_EQ(r.body["data"][0][nome], valor) << nome;
    };
  };
  std::vector<Caso> casos = {
      {"a line's stage", nada,
       [&](int64_t x) {
         ok(c.patch(etapa + std::to_string(x) + "/item/1/etapa", {{"novaEtapa", "L"}}), 200, "stage");
       },
       true, false,
       [](const Response& r) {
         auto itens = r.body["data"][0]["lstProdutos"];
         ASSERT_EQ(itens.size(), 2u);
         EXPECT_EQ(itens[0]["flgEtapa"], "L");
         EXPECT_EQ(itens[1]["flgEtapa"], "R");
       }},
      {"the whole order's stage", nada,
       [&](int64_t x) {
         ok(c.patch(etapa + std::to_string(x) + "/etapa", {{"novaEtapa", "L"}}), 200, "stage");
       },
       true, false,
       [](const Response& r) {
         for (auto& i : r.body["data"][0]["lstProdutos"]) EXPECT_EQ(i["flgEtapa"], "L");
       }},
      {"a payment of 10 of 50", nada, [&](int64_t x) { pagar(x, 10); }, true, false,
       campo("flgSituacaoPagamento", "I")},
      {"a refund", [&](int64_t x) { transacao = pagar(x, 50).body["data"]["transacaoId"]; },
       [&](int64_t) { ok(c.post("/api/Pagamentos/v1/estornar/" + transacao, json::object()), 200, "refund"); }, true,
       false, campo("flgSituacaoPagamento", "P")},
      {"the payment situation set by hand", nada,
       [&](int64_t x) {
         ok(c.patch("/api/Pedidos/v1/" + std::to_string(x) + "/payment", {{"novoStatus", "C"}}), 200, "situation");
       },
       true, false, campo("flgSituacaoPagamento", "C")},
      {"a PIX charge", nada, [&](int64_t x) { cobrar(x); }, true, false, nullptr},
      {"an edit", nada,
       [&](int64_t x) {
         ok(c.put("/api/Pedidos/v1/" + std::to_string(x), {{"dtaPrazo", "2031-05-02T15:00:00Z"}}), 200, "edit");
       },
       true, false, campo("dtaPrazo", "2031-05-02T15:00:00Z")},
      {"the delivery form", nada,
       [&](int64_t x) {
         ok(c.patch("/api/Pedidos/v1/" + std::to_string(x) + "/delivery",
                    {{"novaForma", "E"}, {"codEndereco", endereco}}),
            200, "delivery");
       },
       true, false, campo("flgFormaEntrega", "E")},
      {"out of the shop", nada,
       [&](int64_t x) {
         ok(c.patch("/api/Pedidos/v1/" + std::to_string(x) + "/status", {{"novoStatus", "S"}}), 200, "status");
       },
       true, false, campo("flgSituacaoPedido", "S")},
      {"cancelled with its open charge", [&](int64_t x) { cobrar(x); },
       [&](int64_t x) {
         ok(c.patch("/api/Pedidos/v1/" + std::to_string(x) + "/status",
                    {{"novoStatus", "C"}, {"observacao", "desistiu"}}),
            200, "cancel");
       },
       true, false, campo("flgSituacaoPedido", "C")},
      {"deleted", nada, [&](int64_t x) { ok(c.del("/api/Pedidos/v1/" + std::to_string(x)), 200, "delete"); }, true,
       false, [](const Response& r) { EXPECT_EQ(r.status, 404) << r.text; }},
      {"another order created", nada,
       [&](int64_t) {
         // The next number answered 404 before it existed: that answer must not be kept.
         const int64_t proximo = c.get("/api/Pedidos/v1/proximoRol").body["data"];
         ASSERT_EQ(ler(proximo).status, 404);
         ASSERT_EQ(novo(), proximo);
         auto r = ler(proximo);
         ASSERT_EQ(r.status, 200) << r.text;
         EXPECT_EQ(r.body["data"][0]["rol"], proximo);
         EXPECT_EQ(r.body["data"][0]["lstProdutos"].size(), 2u);
       },
       true, true, nullptr},
      // The webhook has no session: its writes count for every order of every company.
      {"a PIX approved by the provider's webhook",
       [&](int64_t x) { transacao = cobrar(x).body["data"]["transacaoId"]; },
       [&](int64_t) {
         auto r = srv.client().send("POST", "/api/Pagamentos/v1/webhook",
                                    json{{"transacaoId", transacao}, {"status", "APROVADO"}}.dump(), "application/json",
                                    {{"X-Webhook-Secret", kSegredoWebhook}});
         ok(r, 200, "webhook");
       },
       false, false, campo("flgSituacaoPagamento", "C")},
      {"the customer renamed", nada,
       [&](int64_t) {
         json cli = c.get("/api/Clientes/v1/" + std::to_string(d.cliente)).body["data"][0];
         cli["nome"] = "Cliente Renomeado";
         cli.erase("lstEnderecos");
         cli.erase("lstTabelacoes");
         ok(c.put("/api/Clientes/v1/" + std::to_string(d.cliente), cli), 200, "rename");
       },
       false, false, [](const Response& r) { EXPECT_EQ(r.body["data"][0]["cliente"]["nome"], "Cliente Renomeado"); }},
  };

  auto obs = [](const Response& r) { return r.body["data"][0]["observacao"].get<std::string>(); };
  auto no_banco = [&](int64_t rol) {  // the note as stored, marks made behind the back included
    auto pool = tw::store::open_pool(srv.db_url(), 1);
    auto db = pool->lease();
    return db->one("SELECT observacao FROM pedidos WHERE rol = ? AND cod_cliente = ?", {rol, d.cliente})
        ->str("observacao");
  };
  for (auto& k : casos) {
    SCOPED_TRACE(k.oque);
    const int64_t x = novo();
    k.antes(x);
    ler(um);
    ler(x);
    const Response antes_um = ler(um), antes_x = ler(x);
    ASSERT_EQ(antes_um.status, 200);
    ASSERT_EQ(antes_x.status, 200);
    por_fora(srv, "UPDATE pedidos SET observacao = observacao || '+' WHERE rol IN (?, ?) AND cod_cliente = ?",
             {um, x, d.cliente});
    ASSERT_TRUE(ler(x).body == antes_x.body) << "the order is not kept in memory: the checks below prove nothing";
    k.escrever(x);

    const Response depois_um = ler(um), depois_x = ler(x);
    ASSERT_EQ(depois_um.status, 200) << depois_um.text;
    if (k.um_mantido)
      EXPECT_TRUE(depois_um.body == antes_um.body) << "order 1 was read again: " << obs(depois_um);
    else
      EXPECT_EQ(obs(depois_um), no_banco(um)) << "order 1 still shows its old row";
    if (k.x_mantido)
      EXPECT_TRUE(depois_x.body == antes_x.body) << "the order written was read again: " << obs(depois_x);
    else if (depois_x.status == 200)
      EXPECT_EQ(obs(depois_x), no_banco(x)) << "the order written still shows its old row";
    if (k.confere) k.confere(depois_x);
  }
}

// The settlement timer serves no request: it names the charge's company and order itself. The
// order's answer kept with its charge open must follow the approval; the others stay kept.
TEST(LeituraPedidos, ASettledChargeDropsOnlyItsOrdersAnswer) {
  TestServer srv({"--cache-seconds", "120", "--pix-simulado", "1"});
  Client c = srv.login_admin();
  auto d = demo(c);
  auto novo = [&] { return criar(c, corpo(d.cliente, {{d.produtos[0], 30}})); };
  auto ler = [&](int64_t rol) { return c.get("/api/Pedidos/v1/" + std::to_string(rol)); };
  const int64_t um = novo(), x = novo();
  const Response antes_um = ler(um);
  ASSERT_EQ(antes_um.status, 200);
  por_fora(srv, "UPDATE pedidos SET observacao = observacao || '+' WHERE rol = ? AND cod_cliente = ?", {um, d.cliente});
  ASSERT_TRUE(ler(um).body == antes_um.body) << "the order is not kept in memory: the checks below prove nothing";

  auto r = c.post("/api/Pagamentos/v1/cobrar",
                  {{"pedidoRol", x}, {"valor", 30}, {"formaPagamento", "PIX"}, {"parcelas", 1}});
  ASSERT_EQ(r.status, 201) << r.text;
  // Kept with the charge open (the provider approves a second after the charge).
  ASSERT_EQ(ler(x).body["data"][0]["flgSituacaoPagamento"], "P") << "approved too soon: the check below proves nothing";
  std::string situacao;
  for (int i = 0; i < 200 && situacao != "C"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    situacao = ler(x).body["data"][0]["flgSituacaoPagamento"];
  }
  EXPECT_EQ(situacao, "C") << "the order's answer did not follow the approval";
  EXPECT_TRUE(ler(um).body == antes_um.body) << "another order's answer was dropped";
}
