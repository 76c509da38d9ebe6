/*
 * Feeds hand-built JSON bodies to the catalogue readers and checks both halves of the result: the
 * normalised value on success, the refusal and its message on failure. The customer tests all
 * start from one valid body, so each refusal comes from a single edit to something known to pass.
 * Products, price tables and price lists use small inline bodies instead.
 */
#include "domain/catalogo.h"

#include <gtest/gtest.h>

using namespace tw::catalogo;
using nlohmann::json;

namespace {
// A valid customer that later tests copy and break. Neither address carries a default flag and the
// second has no CEP, so the fixture also exercises defaulting and an optional field; a change here
// affects every customer case.
json cliente() {
  return {
      {"codCliente", 0},
      {"nome", "Maria Silva"},
      {"flgTipoCliente", "F"},
      {"cpf", "529.982.247-25"},
      {"cnpj", ""},
      {"celular", "(11) 98765-4321"},
      {"email", "maria@example.com"},
      {"creditos", 15.5},
      {"isActive", "Y"},
      {"lstEnderecos",
       json::array(
           {{{"codEndereco", 0},
             {"logradouro", "Rua A"},
             {"bairro", "Centro"},
             {"cidade", "São Paulo"},
             {"uf", "SP"},
             {"cep", "01001-000"}},
            {{"codEndereco", 0}, {"logradouro", "Rua B"}, {"bairro", "Sé"}, {"cidade", "São Paulo"}, {"uf", "SP"}}})},
      {"lstTabelacoes",
       json::array({{{"codTabelacao", 1}, {"flgPadrao", "N"}}, {{"codTabelacao", 2}, {"flgPadrao", "Y"}}})}};
}
}  // namespace

TEST(Catalogo, CustomerBodyNormalised) {
  auto r = lerCliente(cliente());
  // The message is streamed only when the assertion fails, so the empty recusa of a successful
  // read is not dereferenced.
  ASSERT_TRUE(r.valor) << r.recusa->mensagem;
  auto& c = *r.valor;
  EXPECT_EQ(c.cpf, "52998224725");
  // Money arrives in reais and is kept in cents: 15.5 becomes 1550.
  EXPECT_EQ(c.creditosCents, 1550);
  ASSERT_EQ(c.enderecos.size(), 2u);
  EXPECT_TRUE(c.enderecos[0].padrao);  // none marked: the first becomes the default
  EXPECT_FALSE(c.enderecos[1].padrao);
  EXPECT_EQ(c.enderecos[0].cep, "01001000");
  EXPECT_TRUE(c.tabelas[1].padrao);
  EXPECT_FALSE(c.tabelas[0].padrao);
}

TEST(Catalogo, CustomerRulesRefused) {
  struct Case {
    const char* what;
    std::function<void(json&)> edit;
    const char* msg;
  } cases[] = {
      {"blank name", [](json& b) { b["nome"] = "  "; }, "Nome é obrigatório"},
      {"bad CPF digits", [](json& b) { b["cpf"] = "52998224724"; }, "CPF inválido: confira os dígitos."},
      {"bad CNPJ digits",
       [](json& b) {
         b["flgTipoCliente"] = "J";
         b["cnpj"] = "11222333000182";
       },
       "CNPJ inválido: confira os dígitos."},
      {"bad e-mail", [](json& b) { b["email"] = "maria@example"; }, "Email inválido"},
      {"two default addresses",
       [](json& b) {
         for (auto& e : b["lstEnderecos"]) e["flgEnderecoPadrao"] = "Y";
       },
       "Apenas um endereço pode ser o padrão."},
      {"two default tables",
       [](json& b) {
         for (auto& t : b["lstTabelacoes"]) t["flgPadrao"] = "Y";
       },
       "Exatamente uma tabela de preços deve ser marcada como padrão"},
      {"address without street", [](json& b) { b["lstEnderecos"][1]["logradouro"] = ""; }, "Logradouro é obrigatório"},
      {"negative balance", [](json& b) { b["creditos"] = -1; }, nullptr},
      {"numeric name", [](json& b) { b["nome"] = 5; }, nullptr},
  };
  // A fresh body for each case keeps one edit from leaking into the next.
  for (auto& c : cases) {
    auto b = cliente();
    c.edit(b);
    auto r = lerCliente(b);
    EXPECT_FALSE(r.valor) << c.what;
    ASSERT_TRUE(r.recusa) << c.what;
    // Cases with a null message require a refusal but leave its wording free.
    if (c.msg) {
      EXPECT_EQ(r.recusa->mensagem, c.msg) << c.what;
    }
  }
  // A company keeps a leftover CPF: only the document of the customer's type is checked.
  auto b = cliente();
  // The fixture's CNPJ is empty, so this also expects a company with no document number to be
  // accepted.
  b["flgTipoCliente"] = "J";
  b["cpf"] = "1234567890";
  EXPECT_TRUE(lerCliente(b).valor);
}

TEST(Catalogo, ProductsTablesAndPrices) {
  EXPECT_TRUE(lerProduto({{"desProduto", "Camisa"}}).valor);
  EXPECT_FALSE(lerProduto({{"desProduto", "Camisa"}, {"precoPadrao", -1}}).valor);
  EXPECT_FALSE(lerProduto({{"desProduto", ""}}).valor);
  EXPECT_EQ(lerTabelacao({{"desTabelacao", "X"}}).recusa->mensagem, "Tipo é obrigatório");
  EXPECT_EQ(lerTabelacao({{"desTabelacao", "X"}, {"flgTipo", "C"}, {"precoTotalKg", 8.9}}).valor->precoTotalKgCents,
            890);
  // 10.5 * 1.1 is computed in floating point and need not be exactly 11.55; the expected 1155 pins
  // the conversion to whole cents. A null price is accepted and reads as 0.
  auto p = lerPrecos(json::array({{{"codProduto", 1}, {"codTabelacao", 3}, {"precoTabelacao", 10.5 * 1.1}},
                                  {{"codProduto", 2}, {"precoTabelacao", nullptr}}}));
  ASSERT_TRUE(p.valor);
  EXPECT_EQ((*p.valor)[0].precoCents, 1155);
  EXPECT_EQ((*p.valor)[1].precoCents, 0);
  EXPECT_FALSE(lerPrecos(json::array({{{"codProduto", 1}}, {{"codProduto", 1}}})).valor);
  // An object, even an empty one, is refused because the body must be an array.
  EXPECT_FALSE(lerPrecos(json::object()).valor);
}
