/*
 * Pins the order rules as callers see them: labels, prices in cents, what a create body turns into
 * and which status changes pass. corpo and linha build a JSON body that lerNovoPedido reads, as it
 * is or with one field spoilt, and the tests then look at the order or the refusal. A body's
 * valorTotal has to match the sum of its lines, so changing a price or adding a line means
 * changing that total too.
 */
#include "domain/pedido.h"

#include <gtest/gtest.h>

using namespace tw::pedido;
using nlohmann::json;

namespace {
// A null pesagens leaves the key out altogether, so json() means a body without weight lots.
json corpo(json produtos, json pesagens, json valorTotal) {
  json b = {{"codCliente", 7}, {"flgSituacaoPedido", "E"}, {"flgSituacaoPagamento", "P"}, {"flgFormaEntrega", "R"},
            {"isActive", "Y"}, {"produtos", produtos},     {"valorTotal", valorTotal}};
  if (!pesagens.is_null()) b["pesagens"] = pesagens;
  return b;
}
// Each line claims item 1 and quantity 1: the numbering checked later must come from
// lerNovoPedido, and a total is the plain sum of the prices.
json linha(int cod, double preco, const char* servico = "LS") {
  return {{"rol", 0},        {"item", 1},          {"codProduto", cod},
          {"cor", "BRANCO"}, {"descricaoCor", ""}, {"flgTipoServico", servico},
          {"preco", preco},  {"quantidade", 1},    {"tipoPrecificacao", "T"}};
}
}  // namespace

TEST(Pedido, LabelsAndUnknownCodes) {
  EXPECT_EQ(descricao(Conjunto::SituacaoPedido, "S"), "Saída");
  EXPECT_EQ(descricao(Conjunto::SituacaoPagamento, "C"), "Concluído");
  EXPECT_EQ(descricao(Conjunto::FormaEntrega, "N"), "Não se aplica");
  EXPECT_EQ(descricao(Conjunto::TipoServico, "LP"), "Lavagem + Passadoria");
  EXPECT_EQ(descricao(Conjunto::SituacaoPedido, "X"), "X");
  EXPECT_EQ(descricao(Conjunto::SituacaoPedido, ""), "—");
  EXPECT_FALSE(valido(Conjunto::SituacaoPedido, "e"));  // codes are compared exactly
}

TEST(Pedido, StatusLabelSearchIgnoresCaseAndAccents) {
  using V = std::vector<std::string>;
  EXPECT_EQ(situacoesComRotulo("saida"), V{"S"});
  EXPECT_EQ(situacoesComRotulo("SAÍ"), V{"S"});
  // The extra parentheses stop the macro from splitting its arguments at the comma.
  EXPECT_EQ(situacoesComRotulo("a"), (V{"S", "C"}));
  EXPECT_EQ(situacoesComRotulo("Maria"), V{});
}

// 0.285 * 100 comes out as 28.499999999999996 in a double, so multiplying and rounding would give
// 28 where 29 is expected. The ceiling itself, 10000000 cents, is accepted and one cent more is
// not; text and null give no price.
TEST(Pedido, PriceIsANumberOfReaisWithinTheCeiling) {
  struct Case {
    json in;
    std::optional<std::int64_t> cents;
  } cases[] = {
      {22.25, 2225},
      {0.285, 29},
      {3, 300},
      {0, 0},
      {100000, 10000000},
      {100000.01, std::nullopt},
      {-0.01, std::nullopt},
      {"10", std::nullopt},
      {json(), std::nullopt},
  };
  for (auto& c : cases) EXPECT_EQ(preco(c.in), c.cents) << c.in.dump();
}

// In cents, 1250 + 730 + 2225 + 1000 = 5205, the 52.05 sent. The lots take items 3 and 4, after
// the two products.
TEST(Pedido, LinesNumberedProductsFirstThenWeightLots) {
  json lotes = json::array({{{"peso", 2.5}, {"precoKg", 8.9}, {"preco", 22.25}},
                            {{"peso", 1.0}, {"precoKg", 10}, {"preco", 10}, {"flgTipoServico", "SE"}}});
  auto r = lerNovoPedido(corpo(json::array({linha(3, 12.5), linha(9, 7.3, "AP")}), lotes, 52.05));
  ASSERT_TRUE(r.pedido) << r.recusa->mensagem;
  auto& l = r.pedido->linhas;
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[0].item, 1);
  EXPECT_EQ(l[0].codProduto, 3);
  EXPECT_EQ(l[1].item, 2);
  EXPECT_EQ(l[1].flgTipoServico, "AP");
  EXPECT_EQ(l[2].item, 3);
  EXPECT_TRUE(l[2].lotePeso());
  EXPECT_EQ(l[2].precoCents, 2225);
  EXPECT_EQ(l[3].item, 4);
  EXPECT_EQ(l[3].flgTipoServico, "SE");
  EXPECT_EQ(r.pedido->totalCents, 5205);
}

// The lines add up to 1010 + 1990 = 3000 cents. 30.004 and 29.996 are 0.4 cent away and pass, a
// whole cent either way is refused, and a total of 0 is compared like the others.
TEST(Pedido, TotalCheckedAgainstTheLinesWithinHalfACent) {
  struct Case {
    double valorTotal;
    bool ok;
  } cases[] = {
      {30.00, true}, {30.004, true}, {29.996, true}, {30.01, false}, {29.99, false}, {0, false},
  };
  for (auto& c : cases) {
    auto r = lerNovoPedido(corpo(json::array({linha(1, 10.1), linha(2, 19.9)}), json(), c.valorTotal));
    EXPECT_EQ(r.pedido.has_value(), c.ok) << c.valorTotal;
    if (!c.ok) {
      ASSERT_TRUE(r.recusa);
      EXPECT_EQ(r.recusa->status, 400);
      EXPECT_NE(r.recusa->mensagem.find("R$ 30,00"), std::string::npos) << r.recusa->mensagem;
    }
  }
}

// Where a body has a valorTotal it agrees with the lines, even at -5, so a mismatched total cannot
// be the reason for the refusal. The lambdas are called on the spot to spoil one field of a valid
// body.
TEST(Pedido, BadBodiesRefusedWithAMessage) {
  struct Case {
    const char* what;
    json body;
  } cases[] = {
      {"no customer",
       [] {
         auto b = corpo(json::array({linha(1, 5)}), json(), 5);
         b.erase("codCliente");
         return b;
       }()},
      {"no lines", corpo(json::array(), json(), 0)},
      {"unknown service", corpo(json::array({linha(1, 5, "XX")}), json(), 5)},
      {"negative price", corpo(json::array({linha(1, -5)}), json(), -5)},
      {"product line without product", corpo(json::array({linha(0, 5)}), json(), 5)},
      {"text price",
       [] {
         auto l = linha(1, 5);
         l["preco"] = "5";
         return corpo(json::array({l}), json(), 5);
       }()},
      {"status other than E",
       [] {
         auto b = corpo(json::array({linha(1, 5)}), json(), 5);
         b["flgSituacaoPedido"] = "S";
         return b;
       }()},
      {"delivery without address",
       [] {
         auto b = corpo(json::array({linha(1, 5)}), json(), 5);
         b["flgFormaEntrega"] = "E";
         return b;
       }()},
      {"unknown colour",
       [] {
         auto l = linha(1, 5);
         l["cor"] = "FUCSIA";
         return corpo(json::array({l}), json(), 5);
       }()},
      {"not an object", json::array()},
  };
  for (auto& c : cases) {
    auto r = lerNovoPedido(c.body);
    EXPECT_FALSE(r.pedido) << c.what;
    ASSERT_TRUE(r.recusa) << c.what;
    EXPECT_FALSE(r.recusa->mensagem.empty()) << c.what;
  }
}

TEST(Pedido, DefaultsForMissingServiceAndColour) {
  // With quantidade missing the line must count as one piece, or the total of 8 would not match.
  json l = {{"codProduto", 4}, {"preco", 8}};
  auto r = lerNovoPedido(corpo(json::array({l}), json(), 8));
  ASSERT_TRUE(r.pedido);
  EXPECT_EQ(r.pedido->linhas[0].flgTipoServico, "LS");
  EXPECT_EQ(r.pedido->linhas[0].cor, "BRANCO");
  EXPECT_EQ(r.pedido->linhas[0].quantidade, 1);
}

// Status 0 stands for an accepted change. 400 is for bad input: an unknown target code, or a
// cancellation whose note is only blanks. 409 is for a move the current status forbids, E to
// itself included, and a note does not help there.
TEST(Pedido, StatusTransitions) {
  struct Case {
    const char *de, *para, *obs;
    int status;
  } cases[] = {
      {"E", "S", "", 0},     {"E", "C", "cliente desistiu", 0},
      {"E", "C", "  ", 400}, {"E", "E", "", 409},
      {"S", "C", "x", 409},  {"S", "E", "", 409},
      {"C", "E", "x", 409},  {"C", "S", "", 409},
      {"E", "X", "", 400},
  };
  for (auto& c : cases) {
    auto r = checarMudancaStatus(c.de, c.para, c.obs);
    EXPECT_EQ(r ? r->status : 0, c.status) << c.de << "->" << c.para;
  }
  EXPECT_EQ(checarMudancaStatus("E", "C", "")->mensagem, "Observação é obrigatória para cancelamento");
}
