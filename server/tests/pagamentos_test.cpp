// Payments against the real server: every method end to end, the balance, PIX charges settled by
// the webhook, the simulated provider and the clock, refunds, top-ups, the hand-set situation,
// the transactions list, and concurrent balance payments.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "domain/pix.h"
#include "domain/qrcode.h"
#include "support/harness.h"

using namespace tw::test;

namespace {

// Tests pass this to the server with --pix-webhook-secret and send it back through webhook().
// PixChargeAndWebhook also spells out variants one character shorter and one character longer, so
// a change here means changing those literals too.
constexpr const char* kSegredo = "segredo-do-webhook-0123456789";

// One shop: a customer with a balance and orders of chosen totals.
struct Loja {
  // The flags go to the server process, so each test picks its PIX behaviour here. With no flags
  // there is no webhook secret and the simulated provider is off.
  explicit Loja(std::vector<std::string> flags = {}) : srv(std::move(flags)), admin(srv.login_admin()) {}

  // Creates a customer with the given opening balance and returns the code the server assigned.
  // codCliente 0 asks for a new record, and the counter keeps names distinct within one shop.
  int64_t cliente(double creditos) {
    auto r = admin.post("/api/Clientes/v1", {{"codCliente", 0},
                                             {"nome", "Cliente " + std::to_string(++n)},
                                             {"flgTipoCliente", "F"},
                                             {"creditos", creditos},
                                             {"isActive", "Y"},
                                             {"celular", "11999998888"},
                                             {"lstEnderecos", json::array()},
                                             {"lstTabelacoes", json::array()}});
    // EXPECT rather than ASSERT, because gtest's fatal assertions need a void function. After a
    // failed creation the test carries on until get<int64_t>() throws on the missing code, which
    // gtest also reports as a failure.
    EXPECT_EQ(r.status, 201) << r.text;
    // The payload may be a single object or an array holding it, and both shapes are accepted.
    // situacao() and creditos() do the same.
    auto d = r.body["data"].is_array() ? r.body["data"][0] : r.body["data"];
    return d["codCliente"].get<int64_t>();
  }

  // Creates an order with no products and one weighing of 1 kg priced at the full total, so the
  // lines add up to valorTotal for whatever figure a test asks for. It starts with payment
  // situation P and returns the order's rol, the key that the payment calls use.
  int64_t pedido(int64_t codCliente, double total) {
    auto r =
        admin.post("/api/Pedidos/v1",
                   {{"codCliente", codCliente},
                    {"flgSituacaoPedido", "E"},
                    {"valorTotal", total},
                    {"dtaEmissao", "2025-03-01T12:00:00Z"},
                    {"flgFormaEntrega", "R"},
                    {"flgSituacaoPagamento", "P"},
                    {"isActive", "Y"},
                    {"produtos", json::array()},
                    {"pesagens", {{{"peso", 1}, {"precoKg", total}, {"preco", total}, {"flgTipoServico", "LS"}}}}});
    EXPECT_EQ(r.status, 201) << r.text;
    return r.body["data"]["rol"].get<int64_t>();
  }

  // Posts a payment taken at the counter and hands back the raw response, so the same helper
  // serves both accepted and refused payments.
  Response pagar(int64_t rol, const std::string& forma, double valor, json extra = json::object()) {
    json body{{"pedidoRol", rol}, {"valor", valor}, {"formaPagamento", forma}, {"parcelas", 1}};
    // Keys in extra replace the defaults: {"parcelas", 3} overrides the 1 set above. update()
    // accepts only a JSON object, which is why the default argument is an empty object and not
    // null.
    body.update(extra);
    return admin.post("/api/Pagamentos/v1/registrar-manual", body);
  }

  // The order's payment summary as the server computes it; tests read valorPago and valorPendente
  // from it.
  json resumo(int64_t rol) {
    auto r = admin.get("/api/Pagamentos/v1/pedido/" + std::to_string(rol));
    EXPECT_EQ(r.status, 200) << r.text;
    return r.body["data"];
  }

  std::string situacao(int64_t rol) {
    auto r = admin.get("/api/Pedidos/v1/" + std::to_string(rol));
    auto d = r.body["data"].is_array() ? r.body["data"][0] : r.body["data"];
    return d["flgSituacaoPagamento"];
  }

  // Current balance, fetched anew on each call, so it shows what the server stored and not what a
  // payment response claimed.
  double creditos(int64_t codCliente) {
    auto r = admin.get("/api/Clientes/v1/" + std::to_string(codCliente));
    auto d = r.body["data"].is_array() ? r.body["data"][0] : r.body["data"];
    return d["creditos"].get<double>();
  }

  // Returns the whole body, because tests need pagination as well as data. The extra query is
  // appended to an existing one and so must start with "&". A page holds 100 rows, more than a
  // test here creates.
  json listar(const std::string& query = "") {
    auto r = admin.get("/api/Pagamentos/v1?pageNum=1&itemsPerPage=100" + query);
    EXPECT_EQ(r.status, 200) << r.text;
    return r.body;
  }

  // Opens a PIX charge. Unlike pagar() this collects nothing yet: the order's paid amount moves
  // when the charge is approved by the webhook, the simulated provider or a manual PIX payment.
  Response cobrar(int64_t rol, double valor) {
    return admin.post("/api/Pagamentos/v1/cobrar",
                      {{"pedidoRol", rol}, {"valor", valor}, {"formaPagamento", "PIX"}, {"parcelas", 1}});
  }

  // The same read a client uses to poll a charge; it expects the transaction to exist, so refusals
  // are tested with a direct get.
  json status(const std::string& id) {
    auto r = admin.get("/api/Pagamentos/v1/status/" + id);
    EXPECT_EQ(r.status, 200) << r.text;
    return r.body["data"];
  }

  // The month's revenue for the whole shop, not for one order. Tests that compare it with fixed
  // figures therefore start a fresh server.
  double faturamento() {
    auto r = admin.get("/api/Dashboard/v1/resumo");
    EXPECT_EQ(r.status, 200) << r.text;
    return r.body["data"]["kpis"]["faturamentoMensal"].get<double>();
  }

  json transacao(const std::string& id) {
    // The list needs a name of its own: looping straight over listar()["data"] would leave the
    // reference pointing into a temporary that is already destroyed.
    const json lista = listar();
    for (auto& t : lista["data"])
      if (t["id"] == id) return t;
    // Non-fatal, since the function must still return something. The empty object makes the
    // caller's next comparisons fail too, but the message here names the missing id.
    ADD_FAILURE() << "transação " << id << " fora da lista";
    return json::object();
  }

  // Posts as the payment provider would, from a new client without the admin's login, so the
  // secret is the one credential the request carries.
  Response webhook(const json& body, const std::string& segredo) {
    std::map<std::string, std::string> h;
    // An empty segredo leaves the header out altogether; it does not send an empty header.
    if (!segredo.empty()) h["X-Webhook-Secret"] = segredo;
    return srv.client().send("POST", "/api/Pagamentos/v1/webhook", body.dump(), "application/json", h);
  }

  // Declaration order matters: admin is initialised by logging in to srv, so srv must be built
  // first. Destruction runs in reverse, so the client goes before its server.
  TestServer srv;
  Client admin;
  int n = 0;
};

// Checks a refusal as a whole: HTTP status, success false and a fragment of the message shown to
// the user. The search is case-sensitive, so "valor" and "Valor" are different expectations.
void expectRecusa(const Response& r, int status, const std::string& trecho, const std::string& caso) {
  EXPECT_EQ(r.status, status) << caso << ": " << r.text;
  // Stops this helper when the reply is not a JSON object, since indexing it below would throw.
  // The calling test continues, because a fatal assertion only leaves the function it is in.
  ASSERT_TRUE(r.body.is_object()) << caso;
  EXPECT_EQ(r.body["success"], false) << caso;
  EXPECT_NE(r.body["processMessage"].get<std::string>().find(trecho), std::string::npos)
      << caso << ": " << r.body["processMessage"];
}

// Decodes by shifting 6 bits in per character and taking 8 out as soon as they are there. For
// "TWFu": T is 19 and W is 22, so val is 19*64+22 = 1238 with bits at 4, and 1238 >> 4 = 77, which
// is 'M'.
std::string base64Decode(const std::string& in) {
  std::string out;
  // bits is the number of bits held minus 8, so it reaches zero or more exactly when a full byte
  // can be taken. One character gives -2, two give 4.
  int val = 0, bits = -8;
  for (unsigned char c : in) {
    const char* tabela = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* p = std::strchr(tabela, c);
    // Stops at the "=" padding or any other character outside the table. The test for 0 is needed
    // because strchr also finds the terminator, which would otherwise count as value 64.
    if (!p || c == 0) break;
    val = (val << 6) + static_cast<int>(p - tabela);
    bits += 6;
    if (bits >= 0) {
      out.push_back(static_cast<char>((val >> bits) & 0xFF));
      bits -= 8;
    }
  }
  return out;
}

// Reads a QR image back with the external zbarimg program, so the picture is checked by a decoder
// other than the code that drew it. The program must be installed: its error output is discarded,
// so without it the result is an empty string and the comparison fails. Line ends after the
// decoded text are trimmed before returning.
std::string zbar(const std::string& png) {
  // The process id keeps test processes running side by side from overwriting each other's image.
  auto arquivo = std::filesystem::temp_directory_path() / ("tw-pix-" + std::to_string(::getpid()) + ".png");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before zbarimg opens it.
  std::ofstream(arquivo, std::ios::binary) << png;
  std::string out;
  // The unique_ptr closes the pipe with pclose, which also waits for the child process to end.
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(("zbarimg --raw -q " + arquivo.string() + " 2>/dev/null").c_str(), "r"),
                                          pclose);
  std::array<char, 4096> buf{};
  while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p.get())) out.append(buf.data(), n);
  // Comes after the read loop has hit the end of the output, so the image is still there while
  // zbarimg works.
  std::filesystem::remove(arquivo);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

}  // namespace

// Card, cash with change and their refusals, one order from P through I to C.
TEST(Pagamentos, MethodsAndSituation) {
  Loja loja;
  const int64_t rol = loja.pedido(loja.cliente(0), 100);
  EXPECT_EQ(loja.resumo(rol)["valorPendente"], 100.0);

  // The steps build on each other and cannot be reordered. Of 100, debit pays 30; 80 is refused
  // against the 70 left; credit pays 20, leaving 50; 95 in cash pays that 50 and gives 45 back; a
  // further 10 finds nothing owed.
  struct Passo {
    const char* caso;
    const char* forma;
    double valor;
    json extra;
    int status;
    const char* situacao;  // after the step
    // Running total paid on the order after the step, not the amount of the step itself.
    double pago;
  } passos[] = {
      {"debit, part", "DEBITO", 30, {{"bandeira", "VISA"}}, 201, "I", 30},
      {"credit above pending", "CREDITO", 80, json::object(), 409, "I", 30},
      {"credit in 3", "CREDITO", 20, {{"parcelas", 3}, {"bandeira", "ELO"}}, 201, "I", 50},
      {"cash handed over beyond pending", "DINHEIRO", 95, {{"observacao", "Troco para 100"}}, 201, "C", 100},
      {"nothing pending", "DINHEIRO", 10, json::object(), 409, "C", 100},
  };
  // Situation and paid total are read again after refused steps as well, so a refusal that still
  // moved money would show up.
  for (auto& p : passos) {
    auto r = loja.pagar(rol, p.forma, p.valor, p.extra);
    EXPECT_EQ(r.status, p.status) << p.caso << ": " << r.text;
    EXPECT_EQ(loja.situacao(rol), p.situacao) << p.caso;
    EXPECT_EQ(loja.resumo(rol)["valorPago"], p.pago) << p.caso;
    if (p.status == 201) {
      EXPECT_EQ(r.body["data"]["status"], "APROVADO") << p.caso;
      EXPECT_FALSE(r.body["data"]["transacaoId"].get<std::string>().empty()) << p.caso;
    }
  }
  EXPECT_EQ(loja.resumo(rol)["valorPendente"], 0.0);

  auto lista = loja.listar();
  // Two of the five steps were refused, and refusals leave no row.
  ASSERT_EQ(lista["data"].size(), 3u);
  // Keying by method loses nothing here because each approved step used a different one.
  std::map<std::string, json> porForma;
  for (auto& t : lista["data"]) porForma[t["formaPagamento"]] = t;
  EXPECT_EQ(porForma["CREDITO"]["parcelas"], 3);
  EXPECT_EQ(porForma["CREDITO"]["desFormaPagamento"], "Cartão de Crédito");
  EXPECT_EQ(porForma["DEBITO"]["bandeira"], "VISA");
  EXPECT_EQ(porForma["DEBITO"]["desStatus"], "Aprovado");
  // Cash: only what was owed is paid; what was handed over and the change stay in metadados.
  EXPECT_EQ(porForma["DINHEIRO"]["valorPago"], 50.0);
  // metadados is JSON stored as text inside the row, so it needs a parse of its own.
  auto meta = json::parse(porForma["DINHEIRO"]["metadados"].get<std::string>());
  EXPECT_EQ(meta["valorEntregue"], 95.0);
  EXPECT_EQ(meta["troco"], 45.0);
  EXPECT_EQ(meta["observacao"], "Troco para 100");

  // The history follows the situation: P -> I -> C.
  auto h =
      loja.admin.get("/api/Pedidos/v1/obterHistoricoPedido/" + std::to_string(rol) + "?tipoAlteracao=STATUS_PAGAMENTO");
  // Collects old and new value pairs from the history. Rows whose old value is not a string are
  // skipped, as they record no change between two situations.
  std::vector<std::pair<std::string, std::string>> mudancas;
  for (auto& e : h.body["data"])
    if (e["valorAnterior"].is_string()) mudancas.emplace_back(e["valorAnterior"], e["valorNovo"]);
  // Searches for the pair instead of comparing the whole list, so the order of the history and
  // further rows in it do not matter.
  EXPECT_NE(std::find(mudancas.begin(), mudancas.end(), std::make_pair(std::string("P"), std::string("I"))),
            mudancas.end());
  EXPECT_NE(std::find(mudancas.begin(), mudancas.end(), std::make_pair(std::string("I"), std::string("C"))),
            mudancas.end());
}

// Every case is sent to the same shop and the state is checked once at the end, so one refusal
// that left a trace is enough to fail the test.
TEST(Pagamentos, BadInputChangesNothing) {
  Loja loja;
  // A balance of 10 lets the last case ask for 10.01, one cent too many, while still fitting the
  // 50 owed: the refusal has to come from the balance and not from the order.
  const int64_t cli = loja.cliente(10);
  const int64_t rol = loja.pedido(cli, 50);
  const int64_t cancelado = loja.pedido(cli, 50);
  // "C" is a status of the order here and means cancelled. The same letter as a payment situation
  // means settled.
  auto cancelar = loja.admin.patch("/api/Pedidos/v1/" + std::to_string(cancelado) + "/status",
                                   {{"novoStatus", "C"}, {"observacao", "Desistiu"}});
  ASSERT_EQ(cancelar.status, 200) << cancelar.text;
  // The body is written out in full and posted directly, because pagar() would fill in the very
  // fields that some cases leave out.
  struct Caso {
    const char* caso;
    json body;
    int status;
    const char* trecho;
  } casos[] = {
      {"zero", {{"pedidoRol", rol}, {"valor", 0}, {"formaPagamento", "DINHEIRO"}}, 400, "maior que zero"},
      {"negative", {{"pedidoRol", rol}, {"valor", -5}, {"formaPagamento", "PIX"}}, 400, "maior que zero"},
      {"no amount", {{"pedidoRol", rol}, {"formaPagamento", "PIX"}}, 400, "valor"},
      {"amount as words", {{"pedidoRol", rol}, {"valor", "dez"}, {"formaPagamento", "PIX"}}, 400, "Valor"},
      {"unknown method", {{"pedidoRol", rol}, {"valor", 5}, {"formaPagamento", "BOLETO"}}, 400, "Forma de pagamento"},
      {"no order", {{"valor", 5}, {"formaPagamento", "DINHEIRO"}}, 400, "ROL"},
      {"unknown order", {{"pedidoRol", 99999}, {"valor", 5}, {"formaPagamento", "DINHEIRO"}}, 404, "Pedido"},
      {"cancelled order", {{"pedidoRol", cancelado}, {"valor", 5}, {"formaPagamento", "DINHEIRO"}}, 409, "cancelado"},
      {"instalments",
       {{"pedidoRol", rol}, {"valor", 5}, {"formaPagamento", "CREDITO"}, {"parcelas", 13}},
       400,
       "parcelas"},
      {"balance short", {{"pedidoRol", rol}, {"valor", 10.01}, {"formaPagamento", "SALDO"}}, 409, "Saldo insuficiente"},
  };
  for (auto& c : casos)
    expectRecusa(loja.admin.post("/api/Pagamentos/v1/registrar-manual", c.body), c.status, c.trecho, c.caso);
  // Refused attempts are not kept as failed transactions; the list stays empty.
  EXPECT_EQ(loja.listar()["pagination"]["totalRecords"], 0);
  EXPECT_EQ(loja.creditos(cli), 10.0);
  EXPECT_EQ(loja.situacao(rol), "P");
}

// SALDO: short, exact, refunded.
TEST(Pagamentos, BalanceShortExactRefunded) {
  Loja loja;
  const int64_t cli = loja.cliente(50);
  const int64_t rol = loja.pedido(cli, 100);

  // 60 fits the 100 owed, so the 50 in the balance is what stops it.
  expectRecusa(loja.pagar(rol, "SALDO", 60), 409, "Saldo insuficiente", "short");
  // A short balance is not used up in part: the whole payment is refused and the 50 stays.
  EXPECT_EQ(loja.creditos(cli), 50.0);

  // Exactly the whole balance is allowed; the limit includes the last cent.
  auto r = loja.pagar(rol, "SALDO", 50);
  ASSERT_EQ(r.status, 201) << r.text;
  EXPECT_EQ(loja.creditos(cli), 0.0);
  EXPECT_EQ(loja.situacao(rol), "I");

  const std::string id = r.body["data"]["transacaoId"];
  auto e = loja.admin.post("/api/Pagamentos/v1/estornar/" + id, json::object());
  ASSERT_EQ(e.status, 200) << e.text;
  EXPECT_EQ(e.body["data"]["status"], "ESTORNADO");
  EXPECT_EQ(loja.creditos(cli), 50.0);
  EXPECT_EQ(loja.situacao(rol), "P");
  EXPECT_EQ(loja.resumo(rol)["valorPago"], 0.0);
  // A refund is final: never twice, and neither an unknown nor a malformed id.
  expectRecusa(loja.admin.post("/api/Pagamentos/v1/estornar/" + id, json::object()), 409, "estornada", "twice");
  // Still 50 and not 100: the second refund credited nothing.
  EXPECT_EQ(loja.creditos(cli), 50.0);
  expectRecusa(loja.admin.post("/api/Pagamentos/v1/estornar/00000000-0000-4000-8000-000000000000", json::object()), 404,
               "não encontrada", "unknown");
  // Not in the form of an id, so it is answered with 400, while a well-formed id that does not
  // exist gets 404.
  expectRecusa(loja.admin.post("/api/Pagamentos/v1/estornar/x'or'1", json::object()), 400, "inválido", "malformed");
}

// PIX charge: payload and image, settled by the webhook; wrong secret refused; a repeated or late
// decision counts once; a manual confirmation settles the open charge.
TEST(Pagamentos, PixChargeAndWebhook) {
  // The order of 100 is used up in stages: 40 approved by webhook, 10 cancelled, then 60 confirmed
  // by hand. The later figures depend on the earlier stages.
  Loja loja({"--pix-webhook-secret", kSegredo});
  const int64_t rol = loja.pedido(loja.cliente(0), 100);

  auto c = loja.cobrar(rol, 40);
  ASSERT_EQ(c.status, 201) << c.text;
  const json cobranca = c.body["data"];
  EXPECT_EQ(cobranca["status"], "PENDENTE");
  const std::string payload = cobranca["qrCodeTexto"];
  // Recomputes the checksum at the end of the payload; a payment app would reject the code if it
  // did not match.
  EXPECT_TRUE(tw::pix::crcConfere(payload)) << payload;
  EXPECT_NE(payload.find("br.gov.bcb.pix"), std::string::npos);
  EXPECT_NE(payload.find("540540.00"), std::string::npos);  // field 54, length 05, amount
  const std::string uri = cobranca["qrCode"];
  const std::string prefixo = "data:image/png;base64,";
  // rfind with position 0 looks at the start alone, so this is a "starts with" test. It is fatal
  // because the substr below relies on the prefix being there.
  ASSERT_EQ(uri.rfind(prefixo, 0), 0u);
  // Full round trip: the picture must decode to exactly the text offered for copying, so scanning
  // and pasting pay the same charge.
  EXPECT_EQ(zbar(base64Decode(uri.substr(prefixo.size()))), payload);

  const std::string id = cobranca["transacaoId"];
  EXPECT_EQ(loja.status(id)["status"], "PENDENTE");
  // One cent above the 100 owed.
  expectRecusa(loja.cobrar(rol, 100.01), 409, "maior que o valor pendente", "charge above pending");

  // One body for the refused, the accepted and the repeated calls, so the secret and the charge's
  // state are what make the results differ.
  const json aprovado{{"transacaoId", id}, {"status", "APROVADO"}, {"nsuTransacao", "000123"}};
  // In order: no header, an unrelated value, the right secret cut by one character and the right
  // secret with one more. The last two would pass if the comparison stopped at the shorter length.
  for (const char* errado : {"", "segredo-errado", "segredo-do-webhook-012345678", "segredo-do-webhook-01234567890"})
    expectRecusa(loja.webhook(aprovado, errado), 401, "inválida", std::string("secret '") + errado + "'");
  EXPECT_EQ(loja.status(id)["status"], "PENDENTE");

  auto w = loja.webhook(aprovado, kSegredo);
  ASSERT_EQ(w.status, 200) << w.text;
  // aplicado tells whether this call changed the charge. Repeats are answered with false and not
  // with an error.
  EXPECT_EQ(w.body["data"]["aplicado"], true);
  auto st = loja.status(id);
  EXPECT_EQ(st["status"], "APROVADO");
  // The number stays text: as an integer it would lose its leading zeros.
  EXPECT_EQ(st["nsuTransacao"], "000123");
  EXPECT_FALSE(st["dtaConfirmacao"].is_null());
  EXPECT_EQ(loja.resumo(rol)["valorPago"], 40.0);
  EXPECT_EQ(loja.situacao(rol), "I");
  // The same confirmation again, or a late cancellation, changes nothing.
  EXPECT_EQ(loja.webhook(aprovado, kSegredo).body["data"]["aplicado"], false);
  // Once approved, a charge is not undone by a cancellation from the provider.
  EXPECT_EQ(loja.webhook({{"transacaoId", id}, {"status", "CANCELADO"}}, kSegredo).body["data"]["aplicado"], false);
  EXPECT_EQ(loja.resumo(rol)["valorPago"], 40.0);

  // A cancelled charge never counts.
  const std::string id2 = loja.cobrar(rol, 10).body["data"]["transacaoId"];
  // The webhook also finds a charge by its txid, which txidDe derives from the transaction id.
  ASSERT_EQ(loja.webhook({{"txid", tw::pix::txidDe(id2)}, {"status", "CANCELADO"}}, kSegredo).status, 200);
  EXPECT_EQ(loja.status(id2)["status"], "CANCELADO");

  // PIX confirmed by hand while its charge is open: the charge is settled, not doubled.
  const std::string id3 = loja.cobrar(rol, 60).body["data"]["transacaoId"];
  // 60 is what remains after the 40; the cancelled charge of 10 took nothing off the debt.
  auto m = loja.pagar(rol, "PIX", 60);
  ASSERT_EQ(m.status, 201) << m.text;
  // The same id comes back, so the manual payment closed the open charge instead of adding a
  // second row.
  EXPECT_EQ(m.body["data"]["transacaoId"], id3);
  // The provider's own confirmation arrives after the manual one and finds the charge already
  // settled.
  EXPECT_EQ(loja.webhook({{"transacaoId", id3}, {"status", "APROVADO"}}, kSegredo).body["data"]["aplicado"], false);
  EXPECT_EQ(loja.resumo(rol)["valorPago"], 100.0);
  EXPECT_EQ(loja.situacao(rol), "C");
  // The charges of 40 and 60; the one of 10 is CANCELADO and filtered out.
  EXPECT_EQ(loja.listar("&formaPagamento=PIX&status=APROVADO")["pagination"]["totalRecords"], 2);

  // The webhook answers 404 here even though the text is not in the form of an id, unlike the
  // refund route, which answers 400.
  expectRecusa(loja.webhook({{"transacaoId", "nao-existe"}, {"status", "APROVADO"}}, kSegredo), 404, "não encontrada",
               "unknown");
  // ESTORNADO is a status a transaction can have, but not one the webhook accepts; refunds go
  // through the estornar route.
  expectRecusa(loja.webhook({{"transacaoId", id}, {"status", "ESTORNADO"}}, kSegredo), 400, "Status", "status");
}

// Another site's page, with the clerk's cookies: nothing that changes data runs, with or
// without a body, whatever its type; the client's own origin and programs without one do.
TEST(Pagamentos, AnotherSiteCannotActForTheClerk) {
  Loja loja;
  EXPECT_EQ(loja.srv.client().get("/api/health").body["pixSimulado"], false);
  const int64_t cli = loja.cliente(50);
  const int64_t rol = loja.pedido(cli, 100);
  // An approved payment gives the foreign requests something real to refund: had one got through,
  // the balance would go from 0 back to 50.
  auto r = loja.pagar(rol, "SALDO", 50);
  ASSERT_EQ(r.status, 201) << r.text;
  const std::string id = r.body["data"]["transacaoId"];
  const std::string refund = "/api/Pagamentos/v1/estornar/" + id;
  // A different host, the literal "null" that browsers send for pages with an opaque origin, and a
  // page on the local machine. The last shows that being local is not enough.
  for (const char* origin : {"https://evil.example", "null", "http://127.0.0.1:5013"}) {
    const std::map<std::string, std::string> foreign{{"Origin", origin}};
    // The admin client carries a valid session, so the 403 comes from the Origin header and not
    // from a missing login.
    EXPECT_EQ(loja.admin.send("POST", refund, "", "", foreign).status, 403) << origin;
    // Browsers send text/plain to another site without asking first with a preflight request, so
    // the server itself has to refuse it.
    EXPECT_EQ(loja.admin.send("POST", refund, "", "text/plain", foreign).status, 403) << origin;
    EXPECT_EQ(loja.admin.send("DELETE", "/api/Pedidos/v1/" + std::to_string(rol), "", "", foreign).status, 403);
    // The length 10 is given explicitly because the data contains zero bytes, at which a plain C
    // string would end.
    auto up = loja.admin.upload("/api/Storage/upload", std::string("GIF89a\1\0\1\0", 10), "a.gif", "file", foreign);
    EXPECT_EQ(up.status, 403) << up.text;
    EXPECT_EQ(up.body.value("processMessage", ""), "Origem não permitida.");
    // Ending the session changes state too, so a foreign page may not log the clerk out.
    EXPECT_EQ(loja.admin.send("POST", "/api/Auth/v1/logout", "", "", foreign).status, 403) << origin;
  }
  // Nothing changed: the payment stands, the order is there, no file, the session lives.
  EXPECT_EQ(loja.creditos(cli), 0.0);
  EXPECT_EQ(loja.situacao(rol), "I");
  // With the error_code overloads a storage directory that does not exist simply yields no files;
  // the throwing versions would fail the test.
  std::error_code ec;
  int files = 0;
  for (std::filesystem::recursive_directory_iterator it(loja.srv.storage_dir(), ec), end; !ec && it != end;
       it.increment(ec))
    files += it->is_regular_file();
  EXPECT_EQ(files, 0);
  EXPECT_EQ(loja.admin.get("/api/Auth/v1/validate").status, 200);
  // The client's own origin, and a program that names none.
  auto e = loja.admin.send("POST", refund, "", "", {{"Origin", "tidewell://localhost"}});
  EXPECT_EQ(e.status, 200) << e.text;
  EXPECT_EQ(loja.creditos(cli), 50.0);
  EXPECT_EQ(loja.admin.send("POST", "/api/Auth/v1/logout", "", "").status, 200);
  // Shows that logout really ends the session, which gives the earlier 200 from validate its
  // meaning.
  EXPECT_EQ(loja.admin.get("/api/Auth/v1/validate").status, 401);
}

// With no secret configured and no header sent, both sides are empty. That must not count as a
// match: the webhook stays closed and the charge remains open.
TEST(Pagamentos, WebhookOffWithoutSecret) {
  Loja loja;
  const int64_t rol = loja.pedido(loja.cliente(0), 20);
  const std::string id = loja.cobrar(rol, 20).body["data"]["transacaoId"];
  expectRecusa(loja.webhook({{"transacaoId", id}, {"status", "APROVADO"}}, ""), 401, "inválida",
               "no secret configured");
  EXPECT_EQ(loja.status(id)["status"], "PENDENTE");
}

// The simulated provider approves on its own after the configured delay, as a client polling
// the status sees it.
TEST(Pagamentos, SimulatedProviderApproves) {
  Loja loja({"--pix-simulado", "1"});
  // The client marks every screen while charges approve themselves.
  EXPECT_EQ(loja.srv.client().get("/api/health").body["pixSimulado"], true);
  const int64_t rol = loja.pedido(loja.cliente(0), 30);
  auto c = loja.cobrar(rol, 30);
  ASSERT_EQ(c.status, 201) << c.text;
  const std::string id = c.body["data"]["transacaoId"];
  json st = loja.status(id);
  // Has to be read before the simulated delay runs out, so it directly follows the charge.
  EXPECT_EQ(st["status"], "PENDENTE");
  // Polls for at most 40 * 250 ms = 10 s and stops at the first change, so a slow machine has room
  // without slowing the usual run.
  for (int i = 0; i < 40 && st["status"] == "PENDENTE"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    st = loja.status(id);
  }
  EXPECT_EQ(st["status"], "APROVADO");
  EXPECT_FALSE(st["nsuTransacao"].is_null());
  EXPECT_EQ(loja.situacao(rol), "C");
}

// TIMEOUT is not final in the way APROVADO is: the charge cannot be refunded, but an approval
// arriving later is still applied, once.
TEST(Pagamentos, OpenChargeTimesOut) {
  Loja loja({"--pix-timeout", "1", "--pix-webhook-secret", kSegredo});
  const int64_t rol = loja.pedido(loja.cliente(0), 30);
  const std::string id = loja.cobrar(rol, 30).body["data"]["transacaoId"];
  // The settlement timer closes it; reads only watch.
  json st = loja.status(id);
  // Up to 40 * 100 ms = 4 s for a timeout set to 1.
  for (int i = 0; i < 40 && st["status"] == "PENDENTE"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    st = loja.status(id);
  }
  EXPECT_EQ(st["status"], "TIMEOUT");
  EXPECT_EQ(st["desStatus"], "Tempo Esgotado");
  // Nothing was collected, so there is nothing to give back.
  expectRecusa(loja.admin.post("/api/Pagamentos/v1/estornar/" + id, json::object()), 409, "aprovadas", "refund");
  // The customer paid after the time-out: the money came in and the order still owes it.
  EXPECT_EQ(loja.webhook({{"transacaoId", id}, {"status", "APROVADO"}}, kSegredo).body["data"]["aplicado"], true);
  EXPECT_EQ(loja.status(id)["status"], "APROVADO");
  EXPECT_EQ(loja.resumo(rol)["valorPago"], 30.0);
  // Now that the charge is approved, the repeat is ignored and the order stays at 30.
  EXPECT_EQ(loja.webhook({{"transacaoId", id}, {"status", "APROVADO"}}, kSegredo).body["data"]["aplicado"], false);
  EXPECT_EQ(loja.resumo(rol)["valorPago"], 30.0);
}

// Two full-amount charges on one order, both paid by the customer, in either order: the order is
// paid once, the other payment waits to be given back and is never revenue.
TEST(Pagamentos, TwoChargesBothApprovedCollectOnce) {
  for (bool primeiraAntes : {true, false}) {
    SCOPED_TRACE(primeiraAntes ? "older charge approved first" : "newer charge approved first");
    // A new server for each round, so revenue starts from nothing and can be compared with 100.
    Loja loja({"--pix-webhook-secret", kSegredo});
    const int64_t rol = loja.pedido(loja.cliente(0), 100);
    const std::string a = loja.cobrar(rol, 100).body["data"]["transacaoId"];
    // Accepted for the full 100 although the first charge is open: an open charge does not reduce
    // what the order owes.
    auto rb = loja.cobrar(rol, 100);
    ASSERT_EQ(rb.status, 201) << rb.text;
    const std::string b = rb.body["data"]["transacaoId"];
    // The new charge replaced the open one: never two open charges for the same money.
    EXPECT_EQ(loja.status(a)["status"], "CANCELADO");
    EXPECT_EQ(loja.status(b)["status"], "PENDENTE");
    EXPECT_EQ(loja.resumo(rol)["valorPendente"], 100.0);

    // In the first round the approval reaches a charge that was already CANCELADO. It is still
    // applied, because the customer has paid and the order still owes the money.
    const std::string primeira = primeiraAntes ? a : b, segunda = primeiraAntes ? b : a;
    EXPECT_EQ(loja.webhook({{"transacaoId", primeira}, {"status", "APROVADO"}}, kSegredo).body["data"]["aplicado"],
              true);
    EXPECT_EQ(loja.status(primeira)["status"], "APROVADO");
    auto r = loja.resumo(rol);
    EXPECT_EQ(r["valorPago"], 100.0);
    EXPECT_EQ(r["valorPendente"], 0.0);
    EXPECT_EQ(loja.situacao(rol), "C");
    EXPECT_EQ(loja.faturamento(), 100.0);
    // Whatever was still open for this order no longer fits it.
    EXPECT_NE(loja.status(segunda)["status"], "PENDENTE");

    // aplicado is true although the order gains nothing: the row changes to ESTORNO_PENDENTE to
    // record money that has to go back.
    EXPECT_EQ(loja.webhook({{"transacaoId", segunda}, {"status", "APROVADO"}}, kSegredo).body["data"]["aplicado"],
              true);
    auto t = loja.transacao(segunda);
    EXPECT_EQ(t["status"], "ESTORNO_PENDENTE");
    EXPECT_EQ(t["desStatus"], "Estorno pendente");
    // The note in metadados tells the clerk to return the money, so part of its wording is
    // checked.
    EXPECT_NE(json::parse(t["metadados"].get<std::string>())["observacao"].get<std::string>().find("devolver"),
              std::string::npos);
    r = loja.resumo(rol);
    EXPECT_EQ(r["valorPago"], 100.0);
    EXPECT_EQ(r["valorPendente"], 0.0);
    EXPECT_EQ(loja.faturamento(), 100.0);
    // Counted once: the same approval again changes nothing, and the shop cannot take it as paid.
    EXPECT_EQ(loja.webhook({{"transacaoId", segunda}, {"status", "APROVADO"}}, kSegredo).body["data"]["aplicado"],
              false);
    // The refund route takes approved payments, and this one never became one.
    expectRecusa(loja.admin.post("/api/Pagamentos/v1/estornar/" + segunda, json::object()), 409, "aprovadas", "refund");
  }
}

// A charge left open when the order is cancelled or deleted is cancelled with it; the customer's
// payment arriving afterwards waits to be given back and the dashboard does not count it.
TEST(Pagamentos, ChargeOpenWhenOrderCancelledOrDeleted) {
  for (bool excluir : {false, true}) {
    SCOPED_TRACE(excluir ? "deleted" : "cancelled");
    Loja loja({"--pix-webhook-secret", kSegredo});
    const int64_t rol = loja.pedido(loja.cliente(0), 80);
    ASSERT_EQ(loja.pagar(rol, "DINHEIRO", 30).status, 201);
    // The deletion round first refunds the 30 in cash, so the order owes all 80 again; the
    // cancellation round keeps it and owes 50. The charge below follows these two amounts.
    if (excluir)
      ASSERT_EQ(
          loja.admin
              .post("/api/Pagamentos/v1/estornar/" + loja.listar()["data"][0]["id"].get<std::string>(), json::object())
              .status,
          200);
    const std::string id = loja.cobrar(rol, excluir ? 80 : 50).body["data"]["transacaoId"];
    // Taken after the cash payment or its refund and before the order is closed, so any later
    // difference could only come from the late approval.
    const double antes = loja.faturamento();

    const std::string caminho = "/api/Pedidos/v1/" + std::to_string(rol);
    auto r = excluir ? loja.admin.del(caminho)
                     : loja.admin.patch(caminho + "/status", {{"novoStatus", "C"}, {"observacao", "Cliente desistiu"}});
    ASSERT_EQ(r.status, 200) << r.text;
    EXPECT_EQ(loja.status(id)["status"], "CANCELADO");

    EXPECT_EQ(loja.webhook({{"transacaoId", id}, {"status", "APROVADO"}}, kSegredo).body["data"]["aplicado"], true);
    // Looked up through the list because it is not tied to the order's own page, which is gone in
    // the deletion round.
    auto t = loja.transacao(id);
    EXPECT_EQ(t["status"], "ESTORNO_PENDENTE");
    // The note gives the reason the money must go back, and that differs between the two rounds.
    EXPECT_NE(json::parse(t["metadados"].get<std::string>())["observacao"].get<std::string>().find(
                  excluir ? "excluído" : "cancelado"),
              std::string::npos);
    EXPECT_EQ(loja.faturamento(), antes);
    if (excluir) {
      EXPECT_EQ(loja.admin.get("/api/Pagamentos/v1/pedido/" + std::to_string(rol)).status, 404);
    } else {
      auto s = loja.resumo(rol);
      // The late 50 is not added to the 30 paid before the cancellation, and the summary still
      // shows the 50 as owed.
      EXPECT_EQ(s["valorPago"], 30.0);
      EXPECT_EQ(s["valorPendente"], 50.0);
      EXPECT_EQ(loja.situacao(rol), "I");
    }
  }
}

// Paying the rest by card while a PIX charge is open: the charge no longer fits and is cancelled.
TEST(Pagamentos, OpenChargeCancelledWhenPaidOtherwise) {
  // The rule followed through three charges: an open charge survives another payment as long as
  // its amount is not above what is then owed.
  Loja loja({"--pix-webhook-secret", kSegredo});
  const int64_t rol = loja.pedido(loja.cliente(0), 60);
  const std::string id = loja.cobrar(rol, 60).body["data"]["transacaoId"];
  ASSERT_EQ(loja.pagar(rol, "DEBITO", 20).status, 201);
  EXPECT_EQ(loja.status(id)["status"], "CANCELADO");  // 60 no longer fits the 40 owed
  const std::string id2 = loja.cobrar(rol, 40).body["data"]["transacaoId"];
  ASSERT_EQ(loja.pagar(rol, "DINHEIRO", 10).status, 201);
  // The 10 in cash brought the debt from 40 to 30, so a charge of 40 is too large.
  EXPECT_EQ(loja.status(id2)["status"], "CANCELADO");
  const std::string id3 = loja.cobrar(rol, 15).body["data"]["transacaoId"];
  ASSERT_EQ(loja.pagar(rol, "DINHEIRO", 15).status, 201);
  EXPECT_EQ(loja.status(id3)["status"], "PENDENTE");  // 15 still fits the 15 owed
  expectRecusa(loja.cobrar(rol, 15.01), 409, "maior que o valor pendente", "above pending");
  EXPECT_EQ(loja.status(id3)["status"], "PENDENTE");  // a refused charge replaces nothing
}

// A top-up is a payment without an order: it goes straight to the customer's balance and into the
// transactions list.
TEST(Pagamentos, TopUp) {
  Loja loja;
  const int64_t cli = loja.cliente(0);
  const std::string base = "/api/Clientes/v1/" + std::to_string(cli) + "/adicionar-saldo";
  // PIX here is recorded as money already received: the row is approved at once, with no charge to
  // wait for.
  auto r = loja.admin.post(base, {{"valor", 25.5}, {"formaPagamento", "PIX"}});
  ASSERT_EQ(r.status, 201) << r.text;
  EXPECT_EQ(loja.creditos(cli), 25.5);
  auto lista = loja.listar();
  ASSERT_EQ(lista["data"].size(), 1u);
  // A null rol is what sets a top-up apart from an order payment in the list.
  EXPECT_TRUE(lista["data"][0]["rol"].is_null());
  EXPECT_EQ(lista["data"][0]["status"], "APROVADO");
  EXPECT_EQ(lista["data"][0]["valorPago"], 25.5);

  // The balance cannot be topped up from itself.
  expectRecusa(loja.admin.post(base, {{"valor", 10}, {"formaPagamento", "SALDO"}}), 400, "recarga", "method");
  expectRecusa(loja.admin.post(base, {{"valor", 0}, {"formaPagamento", "DINHEIRO"}}), 400, "maior que zero", "zero");
  expectRecusa(
      loja.admin.post("/api/Clientes/v1/99999/adicionar-saldo", {{"valor", 10}, {"formaPagamento", "DINHEIRO"}}), 404,
      "Cliente", "unknown customer");
  EXPECT_EQ(loja.creditos(cli), 25.5);

  // Once spent, a top-up cannot be refunded: the money is gone from the balance.
  const int64_t rol = loja.pedido(cli, 20);
  ASSERT_EQ(loja.pagar(rol, "SALDO", 20).status, 201);
  const std::string recarga = lista["data"][0]["id"];
  // The top-up was 25.50 and 5.50 is left after the payment of 20, so taking it back would push
  // the balance below zero.
  expectRecusa(loja.admin.post("/api/Pagamentos/v1/estornar/" + recarga, json::object()), 409, "insuficiente", "spent");
  // The refused refund does not take the 5.50 as a partial return either.
  EXPECT_EQ(loja.creditos(cli), 5.5);
}

// The customers screen offers the top-up to every user who sees it: view access to "Clientes"
// is enough, and the top-up is recorded as a transaction like any other. Without the screen
// (nor edit access to payments) it is refused and nothing changes.
TEST(Pagamentos, TopUpWithViewAccessToCustomers) {
  Loja loja;
  const int64_t cli = loja.cliente(0);
  const std::string base = "/api/Clientes/v1/" + std::to_string(cli) + "/adicionar-saldo";
  // 'Q' grants viewing and 'E' editing; this user has the customers screen alone, for viewing.
  Client leitor = loja.srv.login_as(loja.srv.create_user("leitor", {{"Clientes", 'Q'}}));
  auto r = leitor.post(base, {{"valor", 12.34}, {"formaPagamento", "DINHEIRO"}});
  ASSERT_EQ(r.status, 201) << r.text;
  EXPECT_EQ(loja.creditos(cli), 12.34);
  auto lista = loja.listar();
  ASSERT_EQ(lista["data"].size(), 1u);
  EXPECT_EQ(lista["data"][0]["status"], "APROVADO");
  EXPECT_EQ(lista["data"][0]["formaPagamento"], "DINHEIRO");
  EXPECT_EQ(lista["data"][0]["valorPago"], 12.34);
  EXPECT_TRUE(lista["data"][0]["rol"].is_null());

  // View access still edits nothing else of the customer.
  EXPECT_EQ(leitor.del("/api/Clientes/v1/" + std::to_string(cli)).status, 403);

  // Editing orders and viewing payments does not add up to the right to top up: the user lacks
  // "Clientes".
  Client pedidos = loja.srv.login_as(loja.srv.create_user("balcao", {{"Pedidos", 'E'}, {"Pagamentos", 'Q'}}));
  EXPECT_EQ(pedidos.post(base, {{"valor", 5}, {"formaPagamento", "PIX"}}).status, 403);
  EXPECT_EQ(loja.creditos(cli), 12.34);
  EXPECT_EQ(loja.listar()["data"].size(), 1u);
}

// Situation set by hand: C for less than the total is a discount; the amount given is recorded
// once as a MANUAL transaction.
TEST(Pagamentos, HandSetSituation) {
  // The order goes P, C with 60 of 100, back to I, and then to C again with the remaining 40.
  Loja loja;
  const int64_t rol = loja.pedido(loja.cliente(0), 100);
  const std::string path = "/api/Pedidos/v1/" + std::to_string(rol) + "/payment";
  expectRecusa(loja.admin.patch(path, {{"novoStatus", "X"}}), 400, "Situação", "bad code");
  // The hand-set route has the same ceiling as a payment: one cent above the 100 owed is refused.
  expectRecusa(loja.admin.patch(path, {{"novoStatus", "C"}, {"valorPago", 100.01}}), 409, "maior que o valor pendente",
               "above");

  auto r =
      loja.admin.patch(path, {{"novoStatus", "C"}, {"valorPago", 60}, {"comprovantePagamento", "PIX 14:30 Banco X"}});
  ASSERT_EQ(r.status, 200) << r.text;
  EXPECT_EQ(loja.situacao(rol), "C");
  auto s = loja.resumo(rol);
  EXPECT_EQ(s["valorPago"], 60.0);
  // Zero although 100 - 60 = 40 was not paid: at C the difference counts as a discount, not as
  // debt.
  EXPECT_EQ(s["valorPendente"], 0.0);
  auto t = loja.listar()["data"];
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0]["formaPagamento"], "MANUAL");
  EXPECT_EQ(t[0]["desFormaPagamento"], "Registro manual");
  EXPECT_EQ(json::parse(t[0]["metadados"].get<std::string>())["comprovantePagamento"], "PIX 14:30 Banco X");
  // The missing 40 cannot be collected while the order stands at C.
  expectRecusa(loja.pagar(rol, "DINHEIRO", 10), 409, "não possui valor pendente", "after discount");

  // Back to I by hand, with no amount: nothing recorded, and the rest can be charged.
  ASSERT_EQ(loja.admin.patch(path, {{"novoStatus", "I"}}).status, 200);
  // Leaving C takes the discount back, so 100 - 60 = 40 is owed again.
  EXPECT_EQ(loja.resumo(rol)["valorPendente"], 40.0);
  ASSERT_EQ(loja.pagar(rol, "DINHEIRO", 40).status, 201);
  EXPECT_EQ(loja.situacao(rol), "C");
  EXPECT_EQ(loja.listar()["data"].size(), 2u);
}

// Works on a small set in which amount, method and status tell the rows apart. The counts below
// depend on exactly these payments, so one more here shifts them.
TEST(Pagamentos, ListFiltersSortingPaging) {
  Loja loja;
  const int64_t cli = loja.cliente(100);
  // Totals of 500 leave both orders far from settled, so no payment below is cut down or refused.
  const int64_t a = loja.pedido(cli, 500), b = loja.pedido(cli, 500);
  ASSERT_EQ(loja.pagar(a, "DINHEIRO", 45.9).status, 201);
  ASSERT_EQ(loja.pagar(a, "DEBITO", 12).status, 201);
  auto saldo = loja.pagar(b, "SALDO", 30);
  ASSERT_EQ(saldo.status, 201);
  ASSERT_EQ(loja.pagar(b, "CREDITO", 99.99).status, 201);
  const std::string idSaldo = saldo.body["data"]["transacaoId"];
  // The refund changes the status of its row and adds none, so the list still counts 4.
  ASSERT_EQ(loja.admin.post("/api/Pagamentos/v1/estornar/" + idSaldo, json::object()).status, 200);

  auto total = [&](const std::string& q) { return loja.listar(q)["pagination"]["totalRecords"].get<int>(); };
  EXPECT_EQ(total(""), 4);
  EXPECT_EQ(total("&status=ESTORNADO"), 1);
  EXPECT_EQ(total("&status=APROVADO&formaPagamento=DEBITO"), 1);
  EXPECT_EQ(total("&formaPagamento=PIX"), 0);
  EXPECT_EQ(total("&defFilter=" + std::to_string(b)), 2);     // ROL
  // The search takes the amount as it is written in Portuguese, 45,90, and finds the 45.9 stored.
  EXPECT_EQ(total("&defFilter=45,90"), 1);                    // amount
  EXPECT_EQ(total("&defFilter=" + idSaldo.substr(0, 8)), 1);  // part of the GUID

  auto valores = [&](const std::string& q) {
    std::vector<double> v;
    const json lista = loja.listar(q);
    for (auto& t : lista["data"]) v.push_back(t["valorPago"]);
    return v;
  };
  EXPECT_EQ(valores("&newOrderBy=valorPago%20asc"), (std::vector<double>{12, 30, 45.9, 99.99}));
  EXPECT_EQ(valores("&newOrderBy=valorPago%20desc"), (std::vector<double>{99.99, 45.9, 30, 12}));
  // Four rows at three to a page make two pages, and the second holds just the largest amount.
  auto pagina = loja.admin.get("/api/Pagamentos/v1?pageNum=2&itemsPerPage=3&newOrderBy=valorPago%20asc");
  ASSERT_EQ(pagina.status, 200);
  ASSERT_EQ(pagina.body["data"].size(), 1u);
  EXPECT_EQ(pagina.body["data"][0]["valorPago"], 99.99);
  EXPECT_EQ(pagina.body["pagination"]["totalPages"], 2);
  // An order column that is not offered is refused, not silently ignored.
  EXPECT_EQ(loja.admin.get("/api/Pagamentos/v1?newOrderBy=metadados%20asc").status, 400);

  // Equal amounts go by id in the direction of the order.
  ASSERT_EQ(loja.pagar(b, "DINHEIRO", 12).status, 201);
  // Ids of the rows of exactly 12, in listed order. There are two now, the debit on the first
  // order and the cash on the second, so their position depends on the tie-break.
  auto doze = [&](const std::string& dir) {
    std::vector<std::string> ids;
    const json lista = loja.listar("&newOrderBy=valorPago%20" + dir);
    for (auto& t : lista["data"])
      if (t["valorPago"] == 12.0) ids.push_back(t["id"]);
    return ids;
  };
  auto asc = doze("asc"), desc = doze("desc");
  ASSERT_EQ(asc.size(), 2u);
  EXPECT_LT(asc[0], asc[1]);
  // Descending reverses the tied rows too, so one order is the exact mirror of the other.
  EXPECT_EQ(desc, (std::vector<std::string>{asc[1], asc[0]}));

  // The totals kept per status and method match the rows, for every filter.
  const json todas = loja.listar()["data"];
  ASSERT_EQ(todas.size(), 5u);
  for (std::string st : {"", "APROVADO", "ESTORNADO", "CANCELADO"})
    for (std::string fp : {"", "DINHEIRO", "DEBITO", "SALDO", "CREDITO", "PIX"}) {
      // The expected count comes from filtering the unfiltered list here, in 4 * 6 = 24
      // combinations. An empty value stands for no filter on that field.
      int esperado = 0;
      for (auto& t : todas) esperado += (st.empty() || t["status"] == st) && (fp.empty() || t["formaPagamento"] == fp);
      std::string q = "&status=" + st + "&formaPagamento=" + fp;
      const json lista = loja.listar(q);
      EXPECT_EQ(lista["pagination"]["totalRecords"], esperado) << q;
      // Checks the rows themselves as well, since a total could be right while the page is not.
      EXPECT_EQ(lista["data"].size(), static_cast<size_t>(esperado)) << q;
    }
}

// Rows of another company are answered with 404 like rows that do not exist, so the reply does not
// reveal that the id is in use.
TEST(Pagamentos, OtherCompanySeesNothing) {
  Loja loja;
  const int64_t rol = loja.pedido(loja.cliente(0), 10);
  const std::string id = loja.pagar(rol, "DINHEIRO", 10).body["data"]["transacaoId"];
  Client outra = loja.srv.login_other_company();
  EXPECT_EQ(outra.get("/api/Pagamentos/v1/status/" + id).status, 404);
  EXPECT_EQ(outra.get("/api/Pagamentos/v1/pedido/" + std::to_string(rol)).status, 404);
  EXPECT_EQ(outra.post("/api/Pagamentos/v1/estornar/" + id, json::object()).status, 404);
  EXPECT_EQ(outra.get("/api/Pagamentos/v1").body["pagination"]["totalRecords"], 0);
}

// 20 balance payments at once against one balance: never below zero, and what was approved is
// exactly what left the balance.
TEST(Pagamentos, ConcurrentBalancePayments) {
  Loja loja;
  // 95 pays for nine payments of 10 and leaves 5. The order of 500 could take all twenty, so the
  // balance is the one limit in play.
  const int64_t cli = loja.cliente(95);
  const int64_t rol = loja.pedido(cli, 500);
  // Sized before the threads start, so each writes its own element and no lock is needed.
  std::vector<int> status(20);
  std::vector<std::thread> threads;
  for (int i = 0; i < 20; ++i)
    threads.emplace_back([&, i] {
      Client c = loja.admin;  // same session, own connection
      // Posts directly because pagar() goes through the shared admin client.
      status[i] = c.post("/api/Pagamentos/v1/registrar-manual",
                         {{"pedidoRol", rol}, {"valor", 10}, {"formaPagamento", "SALDO"}, {"parcelas", 1}})
                      .status;
    });
  // All threads must be done before their results are read.
  for (auto& t : threads) t.join();
  const int aprovados = static_cast<int>(std::count(status.begin(), status.end(), 201));
  EXPECT_EQ(aprovados, 9);
  // The other 11 must be clean 409 refusals; a server error or timeout under load would fail this.
  EXPECT_EQ(std::count(status.begin(), status.end(), 409), 11);
  EXPECT_EQ(loja.creditos(cli), 5.0);
  double soma = 0;
  const json aprovadas = loja.listar("&status=APROVADO");
  for (auto& t : aprovadas["data"]) soma += t["valorPago"].get<double>();
  // Compares two independent records of the same money: the approved rows, 90, and what is missing
  // from the balance, 95 - 5.
  EXPECT_DOUBLE_EQ(soma, 95.0 - loja.creditos(cli));
  EXPECT_EQ(loja.resumo(rol)["valorPago"], 90.0);
}

// The receiver in the payload is the company's own, kept with `company set-pix`; a company
// without one cannot charge.
TEST(Pagamentos, PixReceiverPerCompany) {
  Loja loja;
  const int64_t rol = loja.pedido(loja.cliente(0), 10);
  std::string out;
  // An empty key makes the command exit with a non-zero code.
  EXPECT_NE(TestServer::run_cli({"company", "set-pix", "--db", loja.srv.db_url(), "--code", "DEMO", "--key", "",
                                 "--name", "X", "--city", "Y"},
                                &out),
            0);
  // Runs against the database of the running server; the charge that follows must already carry
  // the new receiver, without a restart.
  ASSERT_EQ(
      TestServer::run_cli({"company", "set-pix", "--db", loja.srv.db_url(), "--code", "demo", "--key",
                           "caixa@lavanderia.com.br", "--name", "Lavanderia Água Viva", "--city", "Ribeirão Preto"},
                          &out),
      0)
      << out;
  const std::string payload = loja.cobrar(rol, 10).body["data"]["qrCodeTexto"];
  // Fields are written as number, length, value: 01, then 23, the characters in the key. The name
  // below is 59 with 20 characters and the city 60 with 14, both without accents, so the lengths
  // count plain letters.
  EXPECT_NE(payload.find("0123caixa@lavanderia.com.br"), std::string::npos) << payload;
  EXPECT_NE(payload.find("5920Lavanderia Agua Viva"), std::string::npos) << payload;
  EXPECT_NE(payload.find("6014Ribeirao Preto"), std::string::npos) << payload;
  EXPECT_TRUE(tw::pix::crcConfere(payload));

  // A second company has no receiver until it sets one.
  Client outra = loja.srv.login_other_company();
  // Customer and order are written out because the helpers in Loja post as the first company's
  // admin.
  auto c = outra.post("/api/Clientes/v1", {{"codCliente", 0},
                                           {"nome", "Joana"},
                                           {"flgTipoCliente", "F"},
                                           {"creditos", 0},
                                           {"isActive", "Y"},
                                           {"celular", "11988887777"},
                                           {"lstEnderecos", json::array()},
                                           {"lstTabelacoes", json::array()}});
  ASSERT_EQ(c.status, 201) << c.text;
  auto cd = c.body["data"].is_array() ? c.body["data"][0] : c.body["data"];
  auto p = outra.post("/api/Pedidos/v1",
                      {{"codCliente", cd["codCliente"]},
                       {"flgSituacaoPedido", "E"},
                       {"valorTotal", 10},
                       {"dtaEmissao", "2025-03-01T12:00:00Z"},
                       {"flgFormaEntrega", "R"},
                       {"flgSituacaoPagamento", "P"},
                       {"isActive", "Y"},
                       {"produtos", json::array()},
                       {"pesagens", {{{"peso", 1}, {"precoKg", 10}, {"preco", 10}, {"flgTipoServico", "LS"}}}}});
  ASSERT_EQ(p.status, 201) << p.text;
  // The order itself is fine and owes the 10; the missing receiver is what refuses the charge.
  expectRecusa(
      outra.post("/api/Pagamentos/v1/cobrar",
                 {{"pedidoRol", p.body["data"]["rol"]}, {"valor", 10}, {"formaPagamento", "PIX"}, {"parcelas", 1}}),
      409, "Chave PIX", "no receiver");
  // The refusal comes without leaving a charge behind.
  EXPECT_EQ(outra.get("/api/Pagamentos/v1").body["pagination"]["totalRecords"], 0);
}
