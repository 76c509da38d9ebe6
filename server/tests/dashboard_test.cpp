// The monthly summary over HTTP: orders in stock, revenue net of refunds without top-ups,
// active customers, recent orders and the day-by-day series.
#include <algorithm>
#include <ctime>

#include "pedidos_test.h"

using namespace tw::test;
using namespace tw::test::pedidos;

namespace {
// The month São Paulo is living now (UTC-3 all year).
std::string mes_atual(int deslocamento = 0) {
  // Moving the clock back three hours makes the UTC fields read as local time: 2025-04-01 01:00
  // UTC becomes 2025-03-31 22:00, so the month is still March.
  std::time_t t = std::time(nullptr) - 3 * 3600;
  std::tm tm{};
  gmtime_r(&t, &tm);
  int m = tm.tm_mon + deslocamento, y = tm.tm_year + 1900;
  // tm_mon counts from 0, so January 2025 with an offset of -1 gives m = -1, which becomes 11 of
  // 2024 and prints "2024-12". Only negative months are carried into the year, so offsets should
  // be zero or negative.
  while (m < 0) {
    m += 12;
    --y;
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d", y, m + 1);
  return buf;
}
}  // namespace

// Uses a company of its own, so the figures can be compared exactly with what the test creates.
TEST(Dashboard, MonthlySummary) {
  TestServer srv;
  auto u = srv.create_company("PAINEL");
  Client c = srv.login_as(u);
  auto cliente = [&](const char* nome, const char* ativo) {
    auto r = c.post("/api/Clientes/v1", {{"nome", nome}, {"celular", "(11) 90000-0000"}, {"isActive", ativo}});
    EXPECT_EQ(r.status, 201) << r.text;
    return r.body["data"][0]["codCliente"].get<int64_t>();
  };
  int64_t ana = cliente("Ana", "Y"), bia = cliente("Bia", "Y");
  // The inactive customer is there to be left out: clientesAtivos must be 2, not 3.
  cliente("Caio", "N");
  int64_t prod =
      c.post("/api/Produtos/v1", {{"desProduto", "Camisa"}, {"precoPadrao", 10}}).body["data"][0]["codProduto"];
  int64_t r1 = criar(c, corpo(ana, {{prod, 30}}));
  // The explicit deadline is read back further down, in the second entry of the recent orders.
  int64_t r2 = criar(c, corpo(bia, {{prod, 10}}, std::nullopt, "2025-03-12T03:00:00Z"));
  int64_t r3 = criar(c, corpo(bia, {{prod, 20}}));
  // Leaves r1 and r2 as the two orders counted in pedidosEmAndamento; r3 still appears among the
  // recent ones.
  ASSERT_EQ(c.patch("/api/Pedidos/v1/" + std::to_string(r3) + "/status", {{"novoStatus", "S"}}).status, 200);

  auto pagar = [&](int64_t rol, double valor) {
    auto r = c.post("/api/Pagamentos/v1/registrar-manual",
                    {{"pedidoRol", rol}, {"formaPagamento", "DINHEIRO"}, {"valor", valor}});
    // Integer division accepts any 2xx status.
    EXPECT_EQ(r.status / 100, 2) << r.text;
    return r.body["data"];
  };
  pagar(r1, 30);
  auto estornado = pagar(r2, 10);
  // The payment's identifier is accepted under either of two field names; the refund needs it in
  // its URL.
  auto id = estornado.contains("transacaoId") ? estornado["transacaoId"] : estornado["id"];
  auto e = c.post("/api/Pagamentos/v1/estornar/" + id.get<std::string>(), json::object());
  EXPECT_EQ(e.status / 100, 2) << e.text;
  // A top-up is a prepayment: counting it would count the same money twice.
  auto s = c.post("/api/Clientes/v1/" + std::to_string(ana) + "/adicionar-saldo",
                  {{"valor", 100}, {"formaPagamento", "DINHEIRO"}});
  EXPECT_EQ(s.status / 100, 2) << s.text;

  auto r = c.get("/api/Dashboard/v1/resumo?refMes=" + mes_atual());
  ASSERT_EQ(r.status, 200) << r.text;
  auto d = r.body["data"];
  EXPECT_EQ(d["refMes"], mes_atual());
  EXPECT_EQ(d["kpis"]["pedidosEmAndamento"], 2);
  // 30 + 10 received, less the 10 refunded, is 30. The top-up of 100 would show up here as 130.
  EXPECT_EQ(d["kpis"]["faturamentoMensal"], 30.0);
  EXPECT_EQ(d["kpis"]["clientesAtivos"], 2);
  ASSERT_EQ(d["pedidosRecentes"].size(), 3u);
  EXPECT_EQ(d["pedidosRecentes"][0]["rol"], r3);  // newest first
  EXPECT_EQ(d["pedidosRecentes"][0]["desFlgSituacaoPedido"], "Saída");
  EXPECT_EQ(d["pedidosRecentes"][1]["dtaPrazo"], "2025-03-12T03:00:00Z");
  EXPECT_TRUE(d["pedidosRecentes"][1].contains("desFlgSituacaoPagamento"));

  // The payments were all made now, so the previous month must stay at zero; this shows that
  // refMes really filters.
  auto antes = c.get("/api/Dashboard/v1/resumo?refMes=" + mes_atual(-1)).body["data"];
  EXPECT_EQ(antes["kpis"]["faturamentoMensal"], 0.0);
  EXPECT_EQ(c.get("/api/Dashboard/v1/resumo").body["data"]["refMes"], mes_atual());
  // A month out of range, a month without its leading zero, a word and a full date: each must be
  // refused with 400, not read as some nearby month.
  for (auto* bad : {"2025-13", "2025-3", "marco", "2025-03-01"})
    recusa(c.get(std::string("/api/Dashboard/v1/resumo?refMes=") + bad), 400, "AAAA-MM", bad);
  // Another company's figures stay apart.
  auto demo_r = srv.login_admin().get("/api/Dashboard/v1/resumo").body["data"];
  EXPECT_EQ(demo_r["kpis"]["faturamentoMensal"], 0.0);
  EXPECT_EQ(demo_r["kpis"]["pedidosEmAndamento"], 0);
}

namespace {
// "2025-03-10" of a UTC ISO moment, in São Paulo (UTC-3 all year).
std::string dia_sp(const std::string& iso_utc) {
  std::tm tm{};
  // The first 19 characters run up to the seconds, dropping any fraction and the Z that the format
  // does not cover.
  strptime(iso_utc.substr(0, 19).c_str(), "%Y-%m-%dT%H:%M:%S", &tm);
  // timegm reads the fields as UTC, while mktime would apply the zone of the machine running the
  // test. 2025-03-10T01:30:00Z becomes 22:30 of the day before, so the result is "2025-03-09".
  std::time_t t = timegm(&tm) - 3 * 3600;
  gmtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}
}  // namespace

TEST(Dashboard, DailySeriesAddsUpToTheMonth) {
  TestServer srv;
  auto u = srv.create_company("SERIE");
  Client c = srv.login_as(u);
  int64_t ana =
      c.post("/api/Clientes/v1", {{"nome", "Ana"}, {"celular", "(11) 90000-0000"}}).body["data"][0]["codCliente"];
  int64_t prod =
      c.post("/api/Produtos/v1", {{"desProduto", "Camisa"}, {"precoPadrao", 10}}).body["data"][0]["codProduto"];
  int64_t r1 = criar(c, corpo(ana, {{prod, 30}}));
  int64_t r2 = criar(c, corpo(ana, {{prod, 12.5}}));
  auto pagar = [&](int64_t rol, double valor) {
    auto r = c.post("/api/Pagamentos/v1/registrar-manual",
                    {{"pedidoRol", rol}, {"formaPagamento", "DINHEIRO"}, {"valor", valor}});
    EXPECT_EQ(r.status / 100, 2) << r.text;
    return r.body["data"];
  };
  pagar(r1, 30);
  // The second order is paid in two parts, 2.5 and 10, and only the 10 is refunded. The month is
  // left with 30 + 2.5 = 32.5.
  pagar(r2, 2.5);
  auto estorno = pagar(r2, 10);
  auto id = estorno.contains("transacaoId") ? estorno["transacaoId"] : estorno["id"];
  EXPECT_EQ(c.post("/api/Pagamentos/v1/estornar/" + id.get<std::string>(), json::object()).status / 100, 2);
  EXPECT_EQ(c.post("/api/Clientes/v1/" + std::to_string(ana) + "/adicionar-saldo",
                   {{"valor", 100}, {"formaPagamento", "PIX"}})
                    .status /
                100,
            2);

  auto d = c.get("/api/Dashboard/v1/resumo").body["data"];
  const std::string ref = d["refMes"];
  auto& serie = d["serieDiaria"];
  ASSERT_TRUE(serie.is_array()) << d.dump();
  int ano = std::stoi(ref.substr(0, 4)), mes = std::stoi(ref.substr(5, 2));
  static const int kDias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The leap-year condition adds 1 as a number: 2024 gives 28 + 1 = 29, while a century year such
  // as 2100 stays at 28.
  size_t dias = kDias[mes - 1] + (mes == 2 && ano % 4 == 0 && (ano % 100 != 0 || ano % 400 == 0));
  ASSERT_EQ(serie.size(), dias);
  double soma = 0;
  int64_t pedidos = 0;
  for (size_t i = 0; i < serie.size(); ++i) {
    char dia[16];
    // The index starts at 0 and days at 1, so entry 0 must be "-01": the series has to be in order
    // and without gaps.
    std::snprintf(dia, sizeof dia, "%s-%02zu", ref.c_str(), i + 1);
    EXPECT_EQ(serie[i]["dia"], dia);
    soma += serie[i]["faturamento"].get<double>();
    pedidos += serie[i]["pedidos"].get<int64_t>();
  }
  // The daily values must add up to the same net figure as the monthly KPI, with the refund taken
  // off and the top-up of 100 left out.
  EXPECT_DOUBLE_EQ(soma, 32.5);
  EXPECT_EQ(d["kpis"]["faturamentoMensal"], 32.5);
  EXPECT_EQ(pedidos, 2);
  // Both orders fall on the day they were issued, in the company's zone.
  std::string emissao = pedido(c, r1)["dtaEmissao"];
  auto hoje = std::find_if(serie.begin(), serie.end(), [&](const json& e) { return e["dia"] == dia_sp(emissao); });
  // Stops the test here if the day is absent, since the next check dereferences the iterator.
  ASSERT_NE(hoje, serie.end());
  // At least one, not two: the orders could fall on either side of midnight.
  EXPECT_GE((*hoje)["pedidos"].get<int64_t>(), 1);

  // A leap February with no orders: days without movement must still be listed, with zeros.
  auto fev = c.get("/api/Dashboard/v1/resumo?refMes=2024-02").body["data"]["serieDiaria"];
  ASSERT_EQ(fev.size(), 29u);
  for (auto& e : fev) {
    EXPECT_EQ(e["faturamento"], 0.0);
    EXPECT_EQ(e["pedidos"], 0);
  }
}
