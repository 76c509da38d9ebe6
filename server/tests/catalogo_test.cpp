// Customers, products and price tables over HTTP against the real server.
#include "pedidos_test.h"

using namespace tw::test;
using namespace tw::test::pedidos;

namespace {

// A single TestServer is shared by the whole suite, so customers, products and tables stored by
// one test are still there in the next. Counts and searches below therefore depend on what earlier
// tests left behind, and a new test must not add rows that match them.
class Catalogo : public ::testing::Test {
protected:
  // GoogleTest calls this once before the first test of the suite, not before each one, which is
  // what makes the data accumulate.
  static void SetUpTestSuite() { srv_ = new TestServer(); }
  static void TearDownTestSuite() {
    delete srv_;
    srv_ = nullptr;
  }
  static TestServer* srv_;
};
// A static data member that is not inline needs this definition outside the class. It starts null
// and holds a server only between suite set-up and tear-down.
TestServer* Catalogo::srv_ = nullptr;

// Builds a valid create body that tests then bend to their needs. It is returned by value, so a
// change made for one case cannot leak into another. Codes are 0 because nothing is stored yet,
// neither address is marked default, and the given table is the single default one.
json novo_cliente(int64_t tabela) {
  return {{"codCliente", 0},
          {"nome", "Carla Souza"},
          {"flgTipoCliente", "F"},
          {"cpf", "390.533.447-05"},
          {"cnpj", ""},
          {"celular", "(11) 98888-7777"},
          {"email", "carla@example.com"},
          {"creditos", 50.25},
          {"isActive", "Y"},
          {"dtaNascimento", "1990-05-20"},
          {"lstEnderecos", json::array({{{"codEndereco", 0},
                                         {"codCliente", 0},
                                         {"logradouro", "Rua das Flores"},
                                         {"numero", "10"},
                                         {"bairro", "Centro"},
                                         {"cidade", "Campinas"},
                                         {"uf", "SP"},
                                         {"cep", "13010-000"},
                                         {"complemento", ""},
                                         {"flgEnderecoPadrao", "N"},
                                         {"isActive", "Y"}},
                                        {{"codEndereco", 0},
                                         {"codCliente", 0},
                                         {"logradouro", "Av. Brasil"},
                                         {"numero", "S/N"},
                                         {"bairro", "Jardim"},
                                         {"cidade", "Campinas"},
                                         {"uf", "SP"},
                                         {"cep", ""},
                                         {"flgEnderecoPadrao", "N"},
                                         {"isActive", "Y"}}})},
          {"lstTabelacoes", json::array({{{"codTabelacao", tabela}, {"flgPadrao", "Y"}}})}};
}

}  // namespace

// Creates a customer, updates it, then reads it back and searches for it. The searches for "carla"
// and "390533" expect one hit, which holds because this test runs before those that store more
// customers under the same name.
TEST_F(Catalogo, CustomerRoundTripKeepsTheBalanceOutOfUpdates) {
  Client c = srv_->login_admin();
  auto d = demo(c);
  auto r = c.post("/api/Clientes/v1", novo_cliente(d.tabela));
  ASSERT_EQ(r.status, 201) << r.text;
  auto cli = r.body["data"][0];
  int64_t cod = cli["codCliente"];
  // Punctuation is removed on the way in: "390.533.447-05" comes back as "39053344705". The digit
  // search further down relies on this.
  EXPECT_EQ(cli["cpf"], "39053344705");
  EXPECT_EQ(cli["creditos"], 50.25);  // the create body sets the opening balance
  ASSERT_EQ(cli["lstEnderecos"].size(), 2u);
  EXPECT_EQ(cli["lstEnderecos"][0]["flgEnderecoPadrao"], "Y");  // none marked: the first
  EXPECT_EQ(cli["lstEnderecos"][1]["flgEnderecoPadrao"], "N");
  ASSERT_EQ(cli["lstTabelacoes"].size(), 1u);
  EXPECT_EQ(cli["lstTabelacoes"][0]["flgPadrao"], "Y");
  EXPECT_FALSE(cli["lstTabelacoes"][0]["desTabelacao"].get<std::string>().empty());
  EXPECT_TRUE(cli["lstTabelacoes"][0]["flgTipo"] == "A" || cli["lstTabelacoes"][0]["flgTipo"] == "C");

  // The update sends back the loaded balance (and a stale one): it is ignored. The second
  // address is dropped, a new one added and made default; a second table becomes the default.
  auto tabs = c.get("/api/Tabelacoes/v1?itemsPerPage=10").body["data"];
  // The update needs a second table, so the list must hold at least two. The one taken must also
  // differ from d.tabela, since both are sent together and two links are expected back.
  ASSERT_GE(tabs.size(), 2u);
  int64_t segunda = tabs[1]["codTabelacao"];
  // A copy, so cli keeps the values returned by the create call while up is edited.
  json up = cli;
  up["nome"] = "Carla Souza Lima";
  up["creditos"] = 999;
  // The first address goes back with the codEndereco the server gave it, which identifies it as an
  // existing row. Code 0 marks a new one, and an address left out of the list is removed.
  up["lstEnderecos"] = json::array({cli["lstEnderecos"][0],
                                    {{"codEndereco", 0},
                                     {"codCliente", cod},
                                     {"logradouro", "Rua Nova"},
                                     {"bairro", "Vila"},
                                     {"cidade", "Campinas"},
                                     {"uf", "SP"},
                                     {"flgEnderecoPadrao", "Y"},
                                     {"isActive", "Y"}}});
  // The flag has to move off the old address because the new one carries "Y", and two defaults in
  // one body are refused.
  up["lstEnderecos"][0]["flgEnderecoPadrao"] = "N";
  up["lstTabelacoes"] = json::array({{{"codTabelacao", d.tabela}, {"flgPadrao", "N"}, {"codCliente", cod}},
                                     {{"codTabelacao", segunda}, {"flgPadrao", "Y"}}});
  ASSERT_EQ(c.put("/api/Clientes/v1/" + std::to_string(cod), up).status, 200);
  // The stored record is read again instead of trusting the reply to the PUT, so the checks below
  // cover what was really saved.
  auto lido = c.get("/api/Clientes/v1/" + std::to_string(cod)).body["data"][0];
  EXPECT_EQ(lido["nome"], "Carla Souza Lima");
  EXPECT_EQ(lido["creditos"], 50.25);
  ASSERT_EQ(lido["lstEnderecos"].size(), 2u);
  EXPECT_EQ(lido["lstEnderecos"][0]["logradouro"], "Rua das Flores");
  EXPECT_EQ(lido["lstEnderecos"][1]["logradouro"], "Rua Nova");
  EXPECT_EQ(lido["lstEnderecos"][1]["flgEnderecoPadrao"], "Y");
  ASSERT_EQ(lido["lstTabelacoes"].size(), 2u);
  // The order of the linked tables is not part of the contract tested here: each row is judged by
  // its own code, "Y" for segunda and "N" for the other.
  for (auto& t : lido["lstTabelacoes"]) EXPECT_EQ(t["flgPadrao"], t["codTabelacao"] == segunda ? "Y" : "N");

  // Search and the option list for the intake.
  auto busca = c.get("/api/Clientes/v1?defFilter=390533");
  // The filter is the first six digits without dots, which matches because the CPF is stored as
  // bare digits.
  ASSERT_EQ(busca.body["data"].size(), 1u);
  EXPECT_EQ(busca.body["data"][0]["codCliente"], cod);
  // The filter is lower case while the name starts with a capital, so a hit also shows that case
  // is ignored. The %20 is the space in "description asc".
  auto f =
      c.get("/api/Clientes/v1/queryForFilter?pageNum=1&itemsPerPage=30&defFilter=carla&newOrderBy=description%20asc");
  ASSERT_EQ(f.status, 200) << f.text;
  ASSERT_EQ(f.body["data"].size(), 1u);
  // Comparing the whole object makes an extra or missing field fail too. Note that recordId is a
  // number while code is the same value as a string.
  EXPECT_EQ(f.body["data"][0], json({{"recordId", cod},
                                     {"code", std::to_string(cod)},
                                     {"description", "Carla Souza Lima"},
                                     {"details", "39053344705"}}));
  // The customer created here has type F, so the one J match is a record this test did not post.
  EXPECT_EQ(c.get("/api/Clientes/v1?flgTipoCliente=J").body["pagination"]["totalRecords"], 1);
}

// Each case breaks one rule in an otherwise valid body, so the refusal can be put down to that
// rule. The total before and after shows that no refused body was stored.
TEST_F(Catalogo, CustomerRulesRefusedWithNothingStored) {
  Client c = srv_->login_admin();
  auto d = demo(c);
  // One item per page keeps the reply small; totalRecords still counts the matches on all pages.
  int64_t antes = c.get("/api/Clientes/v1?itemsPerPage=1").body["pagination"]["totalRecords"];
  // muda edits a fresh body in place, contem is the message text handed to recusa, and oque labels
  // the case when it fails.
  struct Caso {
    const char* oque;
    std::function<void(json&)> muda;
    const char* contem;
  };
  // The CPF case changes the last check digit of the valid number from 5 to 4. The expected texts
  // are fragments, which is why both cases about two defaults can share "padrão".
  std::vector<Caso> casos = {
      {"CPF check digits", [](json& b) { b["cpf"] = "390.533.447-04"; }, "CPF inválido"},
      {"CNPJ check digits",
       [](json& b) {
         // The type changes along with the number because the base body is an F customer with a
         // blank cnpj.
         b["flgTipoCliente"] = "J";
         b["cnpj"] = "11.222.333/0001-82";
       },
       "CNPJ inválido"},
      {"two default addresses",
       [](json& b) {
         for (auto& e : b["lstEnderecos"]) e["flgEnderecoPadrao"] = "Y";
       },
       "padrão"},
      {"two default tables",
       [&](json& b) {
         // The base body already has one table flagged "Y", so pushing another "Y" row makes two.
         // This lambda captures by reference because it needs d.
         b["lstTabelacoes"].push_back({{"codTabelacao", d.tabela + 1}, {"flgPadrao", "Y"}});
       },
       "padrão"},
      {"unknown table", [](json& b) { b["lstTabelacoes"][0]["codTabelacao"] = 999999; }, "não encontrada"},
      {"blank name", [](json& b) { b["nome"] = " "; }, "Nome é obrigatório"},
      {"bad e-mail", [](json& b) { b["email"] = "carla@"; }, "Email inválido"},
      {"address without city", [](json& b) { b["lstEnderecos"][0]["cidade"] = ""; }, "Cidade é obrigatória"},
      {"negative balance", [](json& b) { b["creditos"] = -5; }, "Créditos"},
  };
  for (auto& k : casos) {
    // Rebuilt for every case, otherwise the faults would pile up and a later case could be refused
    // for an earlier reason.
    auto b = novo_cliente(d.tabela);
    k.muda(b);
    recusa(c.post("/api/Clientes/v1", b), 400, k.contem, k.oque);
  }
  EXPECT_EQ(c.get("/api/Clientes/v1?itemsPerPage=1").body["pagination"]["totalRecords"], antes);

  // Without a table the company's default is linked; a later update cannot leave it with none.
  auto b = novo_cliente(d.tabela);
  // Here the key is missing altogether, while the update below sends it as an empty list. The
  // blank CPF also shows that a customer can be stored without one.
  b.erase("lstTabelacoes");
  b["cpf"] = "";
  auto r = c.post("/api/Clientes/v1", b);
  ASSERT_EQ(r.status, 201) << r.text;
  auto cli = r.body["data"][0];
  ASSERT_EQ(cli["lstTabelacoes"].size(), 1u);
  EXPECT_EQ(cli["lstTabelacoes"][0]["flgPadrao"], "Y");
  cli["lstTabelacoes"] = json::array();
  // The update is accepted, not refused, and the existing link survives it. Calling dump() on a
  // JSON integer gives its plain digits, so it fits straight into the path.
  ASSERT_EQ(c.put("/api/Clientes/v1/" + cli["codCliente"].dump(), cli).status, 200);
  EXPECT_EQ(c.get("/api/Clientes/v1/" + cli["codCliente"].dump()).body["data"][0]["lstTabelacoes"].size(), 1u);
}

TEST_F(Catalogo, RecordsInUseAreNotDeleted) {
  Client c = srv_->login_admin();
  auto d = demo(c);
  // Records used by an order stay, with a message saying how to hide them.
  auto prod = c.post("/api/Produtos/v1", {{"desProduto", "Cortina"}, {"precoPadrao", 40}});
  int64_t cod = prod.body["data"][0]["codProduto"];
  auto tab = c.post("/api/Tabelacoes/v1", {{"desTabelacao", "Promo"}, {"flgTipo", "A"}, {"precoTotalKg", 9.9}});
  ASSERT_EQ(tab.status, 201) << tab.text;
  int64_t codTab = tab.body["data"][0]["codTabelacao"];
  // Linking this customer to the new table is what later blocks the deletion of that table.
  auto cli = novo_cliente(codTab);
  // A different valid CPF from the one in novo_cliente, which the first test has already stored on
  // this server.
  cli["cpf"] = "111.444.777-35";
  int64_t codCli = c.post("/api/Clientes/v1", cli).body["data"][0]["codCliente"];
  // One order uses both the customer and the product, so the two deletions that follow each have a
  // reason to be refused.
  criar(c, corpo(codCli, {{cod, 40}}));
  recusa(c.del("/api/Produtos/v1/" + std::to_string(cod)), 409, "Inativo", "product in an order");
  recusa(c.del("/api/Clientes/v1/" + std::to_string(codCli)), 409, "Inativo", "customer with orders");
  recusa(c.del("/api/Tabelacoes/v1/" + std::to_string(codTab)), 409, "cliente", "table linked to a customer");
  // A 409 must leave the record in place, so both are still readable afterwards.
  EXPECT_EQ(c.get("/api/Produtos/v1/" + std::to_string(cod)).status, 200);
  EXPECT_EQ(c.get("/api/Clientes/v1/" + std::to_string(codCli)).status, 200);
  // Unused records go.
  int64_t livre = c.post("/api/Produtos/v1", {{"desProduto", "Tapete"}}).body["data"][0]["codProduto"];
  EXPECT_EQ(c.del("/api/Produtos/v1/" + std::to_string(livre)).status, 200);
  EXPECT_EQ(c.get("/api/Produtos/v1/" + std::to_string(livre)).status, 404);
  auto sem = novo_cliente(d.tabela);
  sem["cpf"] = "";
  // The base body carries a balance of 50.25, which would block the deletion as in the last case
  // of this test.
  sem["creditos"] = 0;
  int64_t apagavel = c.post("/api/Clientes/v1", sem).body["data"][0]["codCliente"];
  EXPECT_EQ(c.del("/api/Clientes/v1/" + std::to_string(apagavel)).status, 200);
  // A customer holding a balance is not deleted: the money would vanish.
  auto com = novo_cliente(d.tabela);
  com["cpf"] = "";
  int64_t comSaldo = c.post("/api/Clientes/v1", com).body["data"][0]["codCliente"];
  recusa(c.del("/api/Clientes/v1/" + std::to_string(comSaldo)), 409, "saldo", "customer with balance");
}

TEST_F(Catalogo, ProductsAndPriceTables) {
  Client c = srv_->login_admin();
  auto r = c.post("/api/Produtos/v1", {{"desProduto", "Jaqueta de Couro"}, {"urlImagem", ""}, {"isActive", "Y"}});
  ASSERT_EQ(r.status, 201) << r.text;
  auto p = r.body["data"][0];
  EXPECT_TRUE(p["precoPadrao"].is_null());  // no price given stays absent
  int64_t jaq = p["codProduto"];
  // Both refusals come with their own message; the second body has a valid description, so the
  // price of -1 is its one fault.
  recusa(c.post("/api/Produtos/v1", {{"desProduto", ""}}), 400, "Descrição é obrigatória", "blank description");
  recusa(c.put("/api/Produtos/v1/" + std::to_string(jaq), {{"desProduto", "X"}, {"precoPadrao", -1}}), 400,
         "Preço deve ser maior ou igual a zero", "negative price");
  ASSERT_EQ(c.put("/api/Produtos/v1/" + std::to_string(jaq),
                  {{"desProduto", "Jaqueta"}, {"precoPadrao", 80}, {"isActive", "N"}})
                .status,
            200);
  // JSON numbers compare by value here, so it does not matter whether the price comes back as 80
  // or 80.0.
  EXPECT_EQ(c.get("/api/Produtos/v1/" + std::to_string(jaq)).body["data"][0]["precoPadrao"], 80.0);
  auto busca = c.get("/api/Produtos/v1?pageNum=1&itemsPerPage=50&desProduto=jaq");
  ASSERT_EQ(busca.body["data"].size(), 1u);
  // A total of one holds only while no other test leaves an inactive product on the shared server.
  EXPECT_EQ(c.get("/api/Produtos/v1?isActive=N").body["pagination"]["totalRecords"], 1);
  EXPECT_EQ(c.get("/api/Produtos/v1?defFilter=" + std::to_string(jaq)).body["data"][0]["codProduto"], jaq);

  // The first body lacks the type as well, yet the description message must appear; the second
  // supplies a description to reach the type message.
  recusa(c.post("/api/Tabelacoes/v1", {{"desTabelacao", ""}}), 400, "Descrição é obrigatória", "table without name");
  recusa(c.post("/api/Tabelacoes/v1", {{"desTabelacao", "X"}}), 400, "Tipo é obrigatório", "table without type");
  auto t = c.post("/api/Tabelacoes/v1", {{"desTabelacao", "Atacado"},
                                         {"flgTipo", "C"},
                                         {"precoTotalKg", 7.5},
                                         {"observacao", "hotéis"},
                                         {"isActive", "Y"}});
  ASSERT_EQ(t.status, 201) << t.text;
  int64_t tab = t.body["data"][0]["codTabelacao"];
  // Sorting by code makes the choice repeatable. At least three products must exist for the
  // indexes below.
  auto prods = c.get("/api/Produtos/v1?itemsPerPage=3&newOrderBy=codProduto%20asc").body["data"];
  int64_t a = prods[0]["codProduto"], b = prods[1]["codProduto"], k = prods[2]["codProduto"];
  std::string up = "/api/Tabelacoes/v1/AtualizarProdutos/" + std::to_string(tab);
  // A price of 0 is accepted here, while -1 is refused further down.
  ASSERT_EQ(c.post(up, json::array({{{"codProduto", a}, {"codTabelacao", tab}, {"precoTabelacao", 10.5 * 1.1}},
                                    {{"codProduto", b}, {"codTabelacao", tab}, {"precoTabelacao", 0}},
                                    {{"codProduto", k}, {"codTabelacao", tab}, {"precoTabelacao", 3}}}))
                .status,
            200);
  // The list sent replaces the whole list: b is dropped.
  auto res = c.post(up, json::array({{{"codProduto", a}, {"codTabelacao", tab}, {"precoTabelacao", 11.55}},
                                     {{"codProduto", k}, {"codTabelacao", tab}, {"precoTabelacao", 3}}}));
  ASSERT_EQ(res.status, 200) << res.text;
  // Both refused lists hold a single row. Finding two rows afterwards shows that a refused list
  // does not replace the stored one.
  recusa(c.post(up, json::array({{{"codProduto", 999999}, {"precoTabelacao", 1}}})), 400, "999999", "unknown product");
  recusa(c.post(up, json::array({{{"codProduto", a}, {"precoTabelacao", -1}}})), 400, "", "negative table price");

  // By key: bare, not enveloped, with the per-kilo price and the rows.
  auto g = c.get("/api/Tabelacoes/v1/" + std::to_string(tab));
  ASSERT_EQ(g.status, 200);
  EXPECT_FALSE(g.body.contains("success"));
  EXPECT_EQ(g.body["desTabelacao"], "Atacado");
  EXPECT_EQ(g.body["precoTotalKg"], 7.5);
  ASSERT_EQ(g.body["lstProdutos"].size(), 2u);
  // Indexed by product code so the order of the returned rows does not matter.
  std::map<int64_t, json> rows;
  for (auto& row : g.body["lstProdutos"]) rows[row["codProduto"]] = row;
  EXPECT_EQ(rows[a]["precoTabelacao"], 11.55);
  EXPECT_TRUE(rows[a].contains("precoPadrao"));
  EXPECT_FALSE(rows[a]["desProduto"].get<std::string>().empty());
  // count() is used because rows[b] would insert an empty entry for the dropped product.
  EXPECT_EQ(rows.count(b), 0u);

  auto lista = c.get("/api/Tabelacoes/v1?search=atac&flgTipo=C&isActive=Y");
  ASSERT_EQ(lista.body["data"].size(), 1u);
  auto f = c.get("/api/Tabelacoes/v1/queryForFilter");
  bool achou = false;
  // Other tables may be in the list, so it is scanned for one entry that matches both code and
  // description.
  for (auto& o : f.body["data"]) achou = achou || (o["code"] == std::to_string(tab) && o["description"] == "Atacado");
  EXPECT_TRUE(achou) << f.text;
  // An unused table can be deleted, and its rows go with it.
  EXPECT_EQ(c.del("/api/Tabelacoes/v1/" + std::to_string(tab)).status, 200);
  EXPECT_EQ(c.get("/api/Tabelacoes/v1/" + std::to_string(tab)).status, 404);
}
