/*
 * Exercises the payment rules as plain functions: each test builds an order state or a JSON body
 * by hand, calls a rule and checks the result, with no shared state between tests. The larger
 * groups are tables of cases walked by one loop, where the case name is printed on failure.
 * Amounts passed straight to the rules are integer cents, while numbers inside JSON bodies are in
 * reais, so 45.9 in a body must come out as 4590. Refusals are checked by message and by status,
 * since callers depend on both.
 */
#include "domain/pagamento.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace tw::pagamento;

namespace {
// Builds a RegistroManual by position, so the argument order must follow the struct's field order.
// The defaults describe the common case of one instalment and no brand.
RegistroManual reg(std::string forma, std::int64_t valor, int parcelas = 1,
                   std::optional<std::string> bandeira = std::nullopt) {
  return {std::move(forma), valor, parcelas, std::move(bandeira)};
}
}  // namespace

TEST(Pagamento, CodesAndLabels) {
  // The rule returns an optional, and comparing an empty optional with a literal is simply
  // unequal. An unknown code therefore fails the expectation instead of dereferencing nothing.
  EXPECT_EQ(rotuloForma("SALDO"), "Saldo/Crédito");
  EXPECT_EQ(rotuloForma("CREDITO"), "Cartão de Crédito");
  EXPECT_EQ(rotuloForma("MANUAL"), "Registro manual");
  EXPECT_FALSE(rotuloForma("BOLETO"));
  EXPECT_FALSE(rotuloForma("pix"));  // codes are compared exactly
  EXPECT_EQ(rotuloStatus("TIMEOUT"), "Tempo Esgotado");
  EXPECT_EQ(rotuloStatus("PENDENTE"), "Aguardando");
  EXPECT_EQ(rotuloStatus("ESTORNO_PENDENTE"), "Estorno pendente");
  for (auto s : {"APROVADO", "CANCELADO", "ESTORNADO", "TIMEOUT", "ERRO", "ESTORNO_PENDENTE"})
    EXPECT_TRUE(statusFinal(s)) << s;
  // An unknown code such as X counts as not final, the same answer as a charge still in progress.
  for (auto s : {"PENDENTE", "PROCESSANDO", "X"}) EXPECT_FALSE(statusFinal(s)) << s;
}

TEST(Pagamento, SituationFollowsAmounts) {
  // The braces of EstadoPedido used in these tests read total, paid, order status, payment
  // situation. The boundaries here are one cent wide: 1 of 10000 is already part paid, and 9999 is
  // not yet complete.
  EXPECT_EQ(situacaoPorValores(10000, 0), 'P');
  EXPECT_EQ(situacaoPorValores(10000, 1), 'I');
  EXPECT_EQ(situacaoPorValores(10000, 9999), 'I');
  EXPECT_EQ(situacaoPorValores(10000, 10000), 'C');
  EXPECT_EQ(situacaoPorValores(10000, 12000), 'C');
  // With a total of zero and nothing paid, both "nothing paid" and "all paid" would fit. The rule
  // must answer P, so a worthless order is not reported as settled.
  EXPECT_EQ(situacaoPorValores(0, 0), 'P');

  EXPECT_EQ(resumo({10000, 3000, 'E', 'I'}).pendenteCentavos, 7000);
  EXPECT_EQ(resumo({10000, 12000, 'E', 'C'}).pendenteCentavos, 0);  // never below 0
  // C set by hand for less than the total is a discount: nothing is owed
  EXPECT_EQ(resumo({10000, 6000, 'E', 'C'}).pendenteCentavos, 0);
  // The discount changes what is owed, not what was received: paid stays at 6000 and is not raised
  // to the total of 10000.
  EXPECT_EQ(resumo({10000, 6000, 'E', 'C'}).pagoCentavos, 6000);
}

TEST(Pagamento, ManualRegistration) {
  // The pending amount is 10000 - 2000 = 8000 cents, which is the limit the cases below are built
  // around.
  const EstadoPedido aberto{10000, 2000, 'E', 'I'};  // R$ 100 total, R$ 20 paid
  // One row per registration attempt. A row with a refusal text checks only that text; a row
  // without one checks the recorded amount and the change.
  struct Case {
    const char* nome;
    EstadoPedido pedido;
    RegistroManual registro;
    const char* recusa;  // substring of the refusal, or nullptr
    std::int64_t registrado = 0;
    // A negative value means no change is expected, so the plan must leave trocoCentavos empty.
    // For cash of 9500 against 8000 pending, the row expects 8000 recorded and 1500 as change; the
    // same excess on a card, PIX or balance is refused.
    std::int64_t troco = -1;
  } cases[] = {
      {"cash exact", aberto, reg("DINHEIRO", 8000), nullptr, 8000},
      {"cash with change", aberto, reg("DINHEIRO", 9500), nullptr, 8000, 1500},
      {"card part", aberto, reg("DEBITO", 3000), nullptr, 3000},
      {"card above pending", aberto, reg("CREDITO", 8001), "maior que o valor pendente", 0},
      {"pix above pending", aberto, reg("PIX", 9000), "R$ 80,00", 0},
      {"balance above pending", aberto, reg("SALDO", 9000), "maior que o valor pendente", 0},
      {"zero", aberto, reg("DINHEIRO", 0), "maior que zero", 0},
      {"negative", aberto, reg("PIX", -100), "maior que zero", 0},
      {"unknown method", aberto, reg("BOLETO", 100), "Forma de pagamento", 0},
      {"manual method is not for the counter", aberto, reg("MANUAL", 100), "Forma de pagamento", 0},
      {"cancelled order", {10000, 0, 'C', 'P'}, reg("DINHEIRO", 100), "cancelado", 0},
      {"fully paid", {10000, 10000, 'E', 'C'}, reg("DINHEIRO", 100), "não possui valor pendente", 0},
      {"discounted by hand", {10000, 6000, 'S', 'C'}, reg("PIX", 100), "não possui valor pendente", 0},
      {"instalments", aberto, reg("CREDITO", 8000, 3), nullptr, 8000},
      {"instalments above 12", aberto, reg("CREDITO", 8000, 13), "parcelas", 0},
      {"instalments zero", aberto, reg("CREDITO", 8000, 0), "parcelas", 0},
      {"unknown brand", aberto, reg("CREDITO", 8000, 1, "DINERS"), "Bandeira", 0},
  };
  for (auto& c : cases) {
    auto r = planejarRegistro(c.pedido, c.registro);
    // A refused row ends here, because the variant holds no plan and std::get on it would throw.
    if (c.recusa) {
      ASSERT_TRUE(std::holds_alternative<Recusa>(r)) << c.nome;
      EXPECT_NE(std::get<Recusa>(r).mensagem.find(c.recusa), std::string::npos)
          << c.nome << ": " << std::get<Recusa>(r).mensagem;
      continue;
    }
    // ASSERT leaves the test before the std::get below could throw. The streamed std::get<Recusa>
    // is evaluated only when the assertion fails, which is when the variant does hold a refusal.
    ASSERT_TRUE(std::holds_alternative<PlanoRegistro>(r)) << c.nome << ": " << std::get<Recusa>(r).mensagem;
    const auto& p = std::get<PlanoRegistro>(r);
    EXPECT_EQ(p.valorCentavos, c.registrado) << c.nome;
    if (c.troco >= 0) {
      // Change comes with the full amount handed over, so 9500 = 8000 recorded + 1500 returned can
      // be rebuilt from the plan.
      EXPECT_EQ(p.trocoCentavos, c.troco) << c.nome;
      EXPECT_EQ(p.valorEntregueCentavos, c.registro.valorCentavos) << c.nome;
    } else {
      EXPECT_FALSE(p.trocoCentavos) << c.nome;
    }
  }
}

// Bad input is the client's fault (400); the rest is the order's state (409).
TEST(Pagamento, RefusalStatus) {
  const EstadoPedido aberto{10000, 0, 'E', 'P'};
  // std::get throws when the registration was accepted, so an unexpected acceptance also fails the
  // test.
  auto status = [&](const EstadoPedido& e, RegistroManual r) {
    return std::get<Recusa>(planejarRegistro(e, std::move(r))).status;
  };
  EXPECT_EQ(status(aberto, reg("BOLETO", 100)), 400);
  EXPECT_EQ(status(aberto, reg("DINHEIRO", 0)), 400);
  EXPECT_EQ(status(aberto, reg("CREDITO", 100, 13)), 400);
  // One cent above the 10000 pending is a valid amount that this order cannot take, hence 409,
  // while an amount of zero is wrong for every order and gives 400.
  EXPECT_EQ(status(aberto, reg("PIX", 10001)), 409);
  EXPECT_EQ(status({10000, 0, 'C', 'P'}, reg("PIX", 100)), 409);
  EXPECT_EQ(validarRecarga("SALDO", 100)->status, 400);
  EXPECT_EQ(validarEstorno("PENDENTE")->status, 409);
}

// Fields that do not fit the method are dropped silently rather than refused. Debit sent with 4
// instalments is recorded with 1 and keeps its brand; cash loses both.
TEST(Pagamento, InstalmentsAndBrandOnlyForCards) {
  const EstadoPedido aberto{10000, 0, 'E', 'P'};
  auto debito = std::get<PlanoRegistro>(planejarRegistro(aberto, reg("DEBITO", 5000, 4, "VISA")));
  EXPECT_EQ(debito.parcelas, 1);
  EXPECT_EQ(debito.bandeira, "VISA");
  auto dinheiro = std::get<PlanoRegistro>(planejarRegistro(aberto, reg("DINHEIRO", 5000, 4, "VISA")));
  EXPECT_EQ(dinheiro.parcelas, 1);
  EXPECT_FALSE(dinheiro.bandeira);
}

// These checks return an optional refusal, so EXPECT_FALSE means accepted and EXPECT_TRUE means
// refused.
TEST(Pagamento, OtherChecks) {
  // hand-set payment: checked against the amounts, even when C was set earlier
  EXPECT_FALSE(validarPagamentoInformado({10000, 6000, 'E', 'C'}, 4000));
  // 6000 + 4001 passes the total of 10000 by one cent, whereas the 4000 above lands on it exactly.
  EXPECT_TRUE(validarPagamentoInformado({10000, 6000, 'E', 'I'}, 4001));
  EXPECT_TRUE(validarPagamentoInformado({10000, 0, 'C', 'P'}, 100));
  EXPECT_TRUE(validarPagamentoInformado({10000, 10000, 'E', 'C'}, 1));

  EXPECT_FALSE(validarCobranca({10000, 0, 'E', 'P'}, 10000));
  EXPECT_TRUE(validarCobranca({10000, 0, 'E', 'P'}, 10001));
  EXPECT_TRUE(validarCobranca({10000, 0, 'C', 'P'}, 100));

  for (auto f : {"DINHEIRO", "PIX", "CREDITO", "DEBITO"}) EXPECT_FALSE(validarRecarga(f, 100)) << f;
  EXPECT_TRUE(validarRecarga("SALDO", 100));
  EXPECT_TRUE(validarRecarga("DINHEIRO", 0));
  EXPECT_TRUE(validarRecarga("DINHEIRO", kValorMaximoCentavos + 1));

  EXPECT_FALSE(validarEstorno("APROVADO"));
  // ESTORNADO is in the list so that a refunded payment cannot be refunded a second time.
  for (auto s : {"PENDENTE", "ESTORNADO", "CANCELADO", "TIMEOUT", "ERRO"}) EXPECT_TRUE(validarEstorno(s)) << s;
}

// A provider's approval pays the order only while the order can take it; otherwise it is money
// to give back.
TEST(Pagamento, ApprovalThatCannotPayTheOrder) {
  // A null motivo means the approval pays the order. The limit is exact: with 4000 of 10000 paid,
  // 6000 is taken and 6001 must be given back. In the discount row 4000 is unpaid by the amounts
  // alone, yet the situation C closes the order.
  struct Caso {
    const char* oque;
    EstadoPedido pedido;
    bool ativo;
    std::int64_t valor;
    const char* motivo;
  } casos[] = {
      {"owes it all", {10000, 0, 'E', 'P'}, true, 10000, nullptr},
      {"owes part", {10000, 4000, 'E', 'I'}, true, 6000, nullptr},
      {"beyond what is owed", {10000, 4000, 'E', 'I'}, true, 6001, "acima do pendente"},
      {"already paid", {10000, 10000, 'E', 'C'}, true, 100, "já quitado"},
      {"discount closed it", {10000, 6000, 'E', 'C'}, true, 100, "já quitado"},
      {"order cancelled", {10000, 0, 'C', 'P'}, true, 100, "cancelado"},
      {"order deleted", {10000, 0, 'E', 'P'}, false, 100, "excluído"},
  };
  for (auto& c : casos) {
    auto m = motivoEstorno(c.pedido, c.ativo, c.valor);
    if (!c.motivo) {
      EXPECT_FALSE(m) << c.oque << ": " << *m;
    } else {
      ASSERT_TRUE(m) << c.oque;
      EXPECT_NE(m->find(c.motivo), std::string::npos) << c.oque << ": " << *m;
    }
  }
}

// The body readers refuse at the first wrong field, with its message; a valid body passes whole.
TEST(Pagamento, BodyReaders) {
  using nlohmann::json;
  // Holds the refusal already taken from the reader, so rows from readers with different result
  // types fit in one table.
  struct Caso {
    const char* nome;
    std::optional<tw::domain::Recusa> recusa;
    int status;
    const char* mensagem;
  };
  // Generic because each reader returns its own Resultado type. It copies the refusal out, since
  // the pointer refers to a temporary that dies at the end of the row's expression.
  auto de = [](const auto& r) -> std::optional<tw::domain::Recusa> {
    if (auto* no = tw::domain::recusa_de(r)) return *no;
    return std::nullopt;
  };
  // Several bodies have more than one thing wrong, which fixes the reading order: a body with ROL
  // 0 and no method must complain about the ROL.
  const Caso casos[] = {
      {"sem rol", de(lerRegistro(json{{"formaPagamento", "PIX"}, {"valor", 10}})), 400, "Informe o ROL do pedido."},
      {"rol antes da forma", de(lerRegistro(json{{"pedidoRol", 0}})), 400, "Informe o ROL do pedido."},
      {"sem forma", de(lerRegistro(json{{"pedidoRol", 7}, {"valor", 10}})), 400, "Informe a forma de pagamento."},
      {"valor zero", de(lerRegistro(json{{"pedidoRol", 7}, {"formaPagamento", "PIX"}, {"valor", 0}})), 400,
       "O valor deve ser maior que zero."},
      {"parcelas em texto",
       de(lerRegistro(json{{"pedidoRol", 7}, {"formaPagamento", "CREDITO"}, {"valor", 10}, {"parcelas", "2"}})), 400,
       "Número de parcelas inválido (de 1 a 12)."},
      {"bandeira longa",
       de(lerRegistro(
           json{{"pedidoRol", 7}, {"formaPagamento", "CREDITO"}, {"valor", 10}, {"bandeira", std::string(21, 'V')}})),
       400, "Campo bandeira muito longo."},
      {"cobrança em cartão", de(lerCobranca(json{{"pedidoRol", 7}, {"valor", 10}, {"formaPagamento", "CREDITO"}})), 400,
       "Cobrança disponível apenas para PIX."},
      {"valor acima do teto", de(lerCobranca(json{{"pedidoRol", 7}, {"valor", 10'000'001}})), 400,
       "Valor acima do permitido."},
      {"recarga em saldo", de(lerRecarga(json{{"formaPagamento", "SALDO"}, {"valor", 10}})), 400,
       "Forma de pagamento inválida para recarga de saldo."},
      {"observação não texto", de(lerRecarga(json{{"formaPagamento", "PIX"}, {"valor", 10}, {"observacao", 3}})), 400,
       "Campo observacao inválido."},
      {"corpo em lista", de(lerSituacaoManual(json::array())), 400, "Corpo da requisição inválido."},
      {"situação desconhecida", de(lerSituacaoManual(json{{"novoStatus", "X"}})), 400,
       "Situação de pagamento inválida (P, C ou I)."},
      {"valor pago inválido", de(lerSituacaoManual(json{{"novoStatus", "C"}, {"valorPago", "abc"}})), 400,
       "Valor inválido."},
  };
  for (const auto& c : casos) {
    ASSERT_TRUE(c.recusa) << c.nome;
    EXPECT_EQ(c.recusa->status, c.status) << c.nome;
    // Compared whole, not by substring as in the tables above, so changing a reader's wording
    // breaks this test.
    EXPECT_EQ(c.recusa->mensagem, c.mensagem) << c.nome;
  }

  // Covers the conversions of a valid body together: reais to cents, and the brand trimmed of its
  // surrounding blanks.
  auto r = lerRegistro(json{{"pedidoRol", 7},
                            {"formaPagamento", "CREDITO"},
                            {"valor", 45.9},
                            {"parcelas", 3},
                            {"bandeira", " VISA "},
                            {"observacao", "  "}});
  ASSERT_FALSE(tw::domain::recusa_de(r));
  const auto& p = std::get<PedidoRegistro>(r);
  EXPECT_EQ(p.rol, 7);
  EXPECT_EQ(p.registro.valorCentavos, 4590);
  EXPECT_EQ(p.registro.parcelas, 3);
  EXPECT_EQ(p.registro.bandeira, "VISA");
  EXPECT_FALSE(p.observacao);  // blank text counts as absent

  // The amount may also arrive as text with a decimal comma: "12,50" becomes 1250 cents.
  auto s = lerSituacaoManual(json{{"novoStatus", "I"}, {"valorPago", "12,50"}, {"comprovantePagamento", "NSU 9"}});
  ASSERT_FALSE(tw::domain::recusa_de(s));
  EXPECT_EQ(std::get<SituacaoManual>(s).nova, 'I');
  EXPECT_EQ(std::get<SituacaoManual>(s).valorCentavos, 1250);
  EXPECT_EQ(std::get<SituacaoManual>(s).comprovante, "NSU 9");
}
