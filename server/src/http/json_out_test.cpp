#include "http/json_out.h"

#include <gtest/gtest.h>

namespace tw::http {
namespace {

using nlohmann::json;

std::string dumped(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// Written text must be the serializer's, byte for byte: kept answers and their copies compare as
// text, and clients see one form whichever path built the answer.
TEST(JsonOut, TextAndNumbersAsTheSerializerWritesThem) {
  const std::vector<std::string> texts = {
      "",
      "Maria José da Conceição",
      "aspas \" e barra \\ e /",
      std::string("controle \b\t\n\f\r \x01\x1f \x7f fim"),
      "emoji \xF0\x9F\x98\x80 e \xE2\x82\xAC",
      "\xC3",  // cut short
      "a\xC0\xAF"
      "b",                 // overlong '/'
      "\xED\xA0\x80",      // a surrogate
      "\xF4\x90\x80\x80",  // past U+10FFFF
      "x\xFFy\x80z",       // stray bytes
      std::string("nul \0 dentro", 12),
  };
  for (const auto& t : texts) {
    std::string out;
    JsonOut(out).text(t);
    EXPECT_EQ(out, dumped(json(t))) << "text of " << t.size() << " bytes";
  }
  const std::vector<double> reais = {0.0, 15.5, 18.0, 0.1, 1234.56, 99999999999.99, -3.25, 1e21, 5e-324};
  for (double d : reais) {
    std::string out;
    JsonOut(out).number(d);
    EXPECT_EQ(out, dumped(json(d))) << d;
  }
  for (int64_t i : {int64_t{0}, int64_t{-1}, int64_t{1000000}, INT64_MIN, INT64_MAX}) {
    std::string out;
    JsonOut(out).number(i);
    EXPECT_EQ(out, dumped(json(i)));
  }
}

TEST(JsonOut, FieldsComeOutInTheSerializersKeyOrder) {
  std::string out;
  JsonOut o(out);
  const auto lista = [](JsonOut& w) { w.raw("[1,2]"); };
  JsonFields f;
  f.text("valorTotal", "x")
      .number("valor", int64_t{1})
      .null("Zeta")
      .boolean("ativo", true)
      .opt_text("dtaPrazo", std::nullopt)
      .opt_number("codEndereco", int64_t{7})
      .nested("lstProdutos", lista)
      .raw("cliente", R"({"b":1,"a":2})")
      .number("desFlgEtapa", 0.5)
      .text("descricaoCor", "azul")
      .text("desProduto", "camisa");
  f.write(o);
  const json same = {{"valorTotal", "x"},     {"valor", 1},
                     {"Zeta", nullptr},       {"ativo", true},
                     {"dtaPrazo", nullptr},   {"codEndereco", 7},
                     {"lstProdutos", {1, 2}}, {"cliente", {{"b", 1}, {"a", 2}}},
                     {"desFlgEtapa", 0.5},    {"descricaoCor", "azul"},
                     {"desProduto", "camisa"}};
  // The raw value is taken as written; everything around it is in the serializer's order.
  EXPECT_EQ(out, R"({"Zeta":null,"ativo":true,"cliente":{"b":1,"a":2},"codEndereco":7,"desFlgEtapa":0.5,)"
                 R"("desProduto":"camisa","descricaoCor":"azul","dtaPrazo":null,"lstProdutos":[1,2],"valor":1,)"
                 R"("valorTotal":"x"})");
  EXPECT_EQ(json::parse(out), same);
}

}  // namespace
}  // namespace tw::http
