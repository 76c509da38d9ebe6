// Orders over HTTP against the real server: numbering, totals, transitions, histories, lists,
// tenant isolation.
#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

#include "pedidos_test.h"

using namespace tw::test;
using namespace tw::test::pedidos;

namespace {

// Exercises the order API end to end through one running server that the whole suite shares. A
// typical test logs in, takes catalogue keys from demo(), posts a body built by corpo() and reads
// the order back with pedido(), while recusa() checks the refusals. Orders made by one test stay
// in the database for the next, so expectations are taken relative to a number or count read
// beforehand, or a fresh company is created where exact lists matter. Refusals are followed by a
// second read, since a correct status code alone does not prove that nothing was stored.
class Pedidos : public ::testing::Test {
protected:
  // Runs once before the first test of the suite, not once per test; the raw pointer is owned here
  // and released in TearDownTestSuite.
  static void SetUpTestSuite() { srv_ = new TestServer(); }
  static void TearDownTestSuite() {
    delete srv_;
    srv_ = nullptr;
  }
  static TestServer* srv_;
};
TestServer* Pedidos::srv_ = nullptr;

// resto is appended as it stands, so it must bring its own slash: url(7, "/status") gives
// /api/Pedidos/v1/7/status.
std::string url(int64_t rol, const std::string& resto = "") { return "/api/Pedidos/v1/" + std::to_string(rol) + resto; }
// Stages live under another route than the order itself, addressed by ROL and line number:
// etapa(7, 2) gives /api/PedidosProdutos/v1/7/item/2/etapa.
std::string etapa(int64_t rol, int item) {
  return "/api/PedidosProdutos/v1/" + std::to_string(rol) + "/item/" + std::to_string(item) + "/etapa";
}
// Asking for the next number must not consume it: tests read it before a post and expect the order
// to receive exactly that value.
int64_t proximo(Client& c) { return c.get("/api/Pedidos/v1/proximoRol").body["data"].get<int64_t>(); }

// Keeps the order in which the server listed the records, because the sorting tests compare the
// sequence and not just the set.
std::vector<int64_t> rols(const Response& r) {
  std::vector<int64_t> out;
  for (auto& p : r.body["data"]) out.push_back(p["rol"]);
  return out;
}

}  // namespace

TEST_F(Pedidos, RoadOfOneOrder) {
  Client c = srv_->login_admin();
  auto d = demo(c);
  // Read before the post and compared afterwards; this holds only while no other client is
  // creating orders.
  int64_t esperado = proximo(c);
  // The lot sits between the two products on purpose, to show that the server's numbering does not
  // follow this order. The total is 12.5 + 22.25 + 30 = 64.75, where 22.25 is 2.5 kg at 8.9.
  auto r = c.post("/api/Pedidos/v1",
                  corpo(d.cliente, {{d.produtos[0], 12.5, "LS"}, {0, 22.25, "AP", 2.5, 8.9}, {d.produtos[1], 30, "SE"}},
                        64.75, "2025-03-12T03:00:00.000Z"));
  ASSERT_EQ(r.status, 201) << r.text;
  auto p = r.body["data"];
  int64_t rol = p["rol"];
  EXPECT_EQ(rol, esperado);
  EXPECT_EQ(proximo(c), rol + 1);
  EXPECT_EQ(p["valorTotal"], 64.75);
  EXPECT_EQ(p["flgSituacaoPedido"], "E");
  EXPECT_EQ(p["desFlgSituacaoPedido"], "Estoque");
  EXPECT_EQ(p["flgSituacaoPagamento"], "P");
  // Sent with milliseconds, answered without them: the instant is the same but the text is
  // normalised.
  EXPECT_EQ(p["dtaPrazo"], "2025-03-12T03:00:00Z");
  EXPECT_EQ(p["cliente"]["codCliente"], d.cliente);
  EXPECT_FALSE(p["updatedBy"].get<std::string>().empty());
  // Product lines first, numbered 1..n, then the weight lots.
  auto& itens = p["lstProdutos"];
  // Fatal on a wrong size, because the checks below index all three lines.
  ASSERT_EQ(itens.size(), 3u);
  EXPECT_EQ(itens[0]["item"], 1);
  EXPECT_EQ(itens[0]["codProduto"], d.produtos[0]);
  EXPECT_EQ(itens[1]["item"], 2);
  EXPECT_EQ(itens[1]["codProduto"], d.produtos[1]);
  EXPECT_EQ(itens[2]["item"], 3);
  // The weight lot was given second but comes back as item 3, with codProduto 0 because it refers
  // to no product.
  EXPECT_EQ(itens[2]["codProduto"], 0);
  EXPECT_EQ(itens[2]["peso"], 2.5);
  for (auto& i : itens) EXPECT_EQ(i["flgEtapa"], "R");

  // A skip is refused and changes nothing.
  recusa(c.patch(etapa(rol, 1), {{"novaEtapa", "S"}}), 409, "só pode avançar para Lavando", "skip R->S");
  // Reads the order again rather than relying on the refusal's status.
  EXPECT_EQ(pedido(c, rol)["lstProdutos"][0]["flgEtapa"], "R");
  // Each line along its own flow (1: LS, 2: SE, 3: AP), up to one step before ready.
  for (auto [item, nova] : std::vector<std::pair<int, const char*>>{{1, "L"}, {1, "S"}, {2, "L"}, {3, "A"}})
    EXPECT_EQ(c.patch(etapa(rol, item), {{"novaEtapa", nova}}).status, 200) << item << nova;
  recusa(c.patch(etapa(rol, 3), {{"novaEtapa", "S"}}), 409, "", "AP has no drying");
  recusa(c.patch(etapa(rol, 9), {{"novaEtapa", "L"}}), 404, "Item 9", "unknown line");
  // The conference: pieces one step from ready go to P; a ready one is checked again.
  EXPECT_EQ(c.patch(etapa(rol, 3), {{"novaEtapa", "P"}}).status, 200);
  for (int item : {1, 2, 3})
    EXPECT_EQ(c.patch(etapa(rol, item), {{"novaEtapa", "P"}, {"observacao", "Conferência efetuada"}}).status, 200)
        << item;
  auto pronto = pedido(c, rol);
  for (auto& i : pronto["lstProdutos"]) EXPECT_EQ(i["flgEtapa"], "P");
  recusa(c.patch(etapa(rol, 1), {{"novaEtapa", "L"}}), 409, "última etapa", "after ready");

  ASSERT_EQ(c.patch(url(rol, "/status"), {{"novoStatus", "S"}}).status, 200);
  auto saiu = pedido(c, rol);
  EXPECT_EQ(saiu["flgSituacaoPedido"], "S");
  // Leaving also stamps the conclusion date; the sorting test further down orders by this field.
  EXPECT_TRUE(saiu["dtaConclusao"].is_string());
  // The note is supplied so that the refusal comes from the final status and not from a
  // cancellation without a note.
  recusa(c.patch(url(rol, "/status"), {{"novoStatus", "C"}, {"observacao", "x"}}), 409, "", "S is final");
  // The same request was accepted for a ready piece before the order left; the order's status now
  // makes the difference.
  recusa(c.patch(etapa(rol, 1), {{"novaEtapa", "P"}}), 409, "", "stages of an order that left");

  // History: creation values, then the change to S; newest first; formatted moments.
  auto h = c.get("/api/Pedidos/v1/obterHistoricoPedido/" + std::to_string(rol) + "?tipoAlteracao=STATUS_PEDIDO");
  ASSERT_EQ(h.status, 200) << h.text;
  // Two rows: the value written at creation, which has no previous value, and the change from E to
  // S.
  ASSERT_EQ(h.body["data"].size(), 2u);
  EXPECT_EQ(h.body["data"][0]["valorAnterior"], "E");
  EXPECT_EQ(h.body["data"][0]["valorNovo"], "S");
  EXPECT_EQ(h.body["data"][1]["valorNovo"], "E");
  EXPECT_TRUE(h.body["data"][1]["valorAnterior"].is_null());
  EXPECT_EQ(h.body["data"][0]["dataFormatada"].get<std::string>().size(), 16u);  // dd/mm/yyyy HH:MM
  // Zero is allowed, since the change was made only moments ago.
  EXPECT_GE(h.body["data"][0]["horasDesdeAlteracao"].get<double>(), 0.0);
  EXPECT_EQ(h.body["data"][0]["usuario"], saiu["updatedBy"]);
  // Without the filter there are five rows: one creation value for each of the four kinds of
  // change, plus the move to S.
  EXPECT_EQ(c.get("/api/Pedidos/v1/obterHistoricoPedido/" + std::to_string(rol)).body["data"].size(), 5u);

  auto t = c.get("/api/Pedidos/v1/obterTimelineResumida/" + std::to_string(rol));
  ASSERT_EQ(t.status, 200);
  // Keyed by kind so that the checks below do not depend on the position of each entry; a kind
  // listed twice would collapse and show up as a wrong size.
  std::map<std::string, json> por_tipo;
  for (auto& e : t.body["data"]) por_tipo[e["tipoAlteracao"]] = e;
  ASSERT_EQ(por_tipo.size(), 4u);
  EXPECT_EQ(t.body["data"][0]["tipoAlteracao"], "STATUS_PEDIDO");  // the newest change first
  EXPECT_EQ(por_tipo["STATUS_PEDIDO"]["valorAtual"], "S");
  EXPECT_EQ(por_tipo["STATUS_PEDIDO"]["totalAlteracoes"], 2);
  // Users are listed once each: two status changes by the same login give an array of one.
  EXPECT_EQ(por_tipo["STATUS_PEDIDO"]["usuariosEnvolvidos"], json::array({saiu["updatedBy"]}));
  // History values are text whatever the field's type, so the total is compared with a string here
  // and with a number on the order itself.
  EXPECT_EQ(por_tipo["VALOR_TOTAL"]["valorAtual"], "64.75");
  EXPECT_EQ(por_tipo["STATUS_PAGAMENTO"]["valorAtual"], "P");

  // Stage histories: the line's own steps, newest first; the order's, all lines.
  auto hl = c.get("/api/PedidosProdutos/v1/" + std::to_string(rol) + "/item/1/historico");
  ASSERT_EQ(hl.status, 200);
  ASSERT_EQ(hl.body["data"].size(), 3u);  // R->L, L->S, S->P at the conference
  EXPECT_EQ(hl.body["data"][0]["observacao"], "Conferência efetuada");
  EXPECT_EQ(hl.body["data"][2]["etapaAnterior"], "R");
  EXPECT_EQ(hl.body["data"][2]["desEtapaNova"], "Lavando");
  auto h3 = c.get("/api/PedidosProdutos/v1/" + std::to_string(rol) + "/item/3/historico");
  // R->A, A->P; the conference's check of the piece already ready moved nothing and wrote nothing.
  ASSERT_EQ(h3.body["data"].size(), 2u);
  EXPECT_EQ(h3.body["data"][0]["etapaAnterior"], "A");
  EXPECT_EQ(h3.body["data"][0]["etapaNova"], "P");
  EXPECT_EQ(c.get("/api/PedidosProdutos/v1/" + std::to_string(rol) + "/historico").body["data"].size(), 7u);
}

// A piece still in production when the conference released the order keeps moving until it is
// ready (the pickers reach such an order again); the ready ones stay as they are.
TEST_F(Pedidos, PieceStillInProductionAfterReleaseKeepsMoving) {
  Client c = srv_->login_admin();
  auto d = demo(c);
  auto r = c.post("/api/Pedidos/v1", corpo(d.cliente, {{d.produtos[0], 10, "LS"}, {d.produtos[1], 20, "LS"}}, 30,
                                           "2025-03-12T03:00:00.000Z"));
  ASSERT_EQ(r.status, 201) << r.text;
  int64_t rol = r.body["data"]["rol"];
  for (auto nova : {"L", "S", "P"}) ASSERT_EQ(c.patch(etapa(rol, 1), {{"novaEtapa", nova}}).status, 200) << nova;
  // The order may leave although one piece is not ready; the release does not wait for the stages.
  ASSERT_EQ(c.patch(url(rol, "/status"), {{"novoStatus", "S"}}).status, 200);

  recusa(c.patch(etapa(rol, 1), {{"novaEtapa", "P"}}), 409, "prontos", "a ready piece of an order that left");
  EXPECT_EQ(c.patch(etapa(rol, 2), {{"novaEtapa", "L"}}).status, 200);
  // The whole order's step takes only the unfinished piece.
  auto todos = c.patch("/api/PedidosProdutos/v1/" + std::to_string(rol) + "/etapa", {{"novaEtapa", "S"}});
  ASSERT_EQ(todos.status, 200) << todos.text;
  auto linhas = pedido(c, rol)["lstProdutos"];
  EXPECT_EQ(linhas[0]["flgEtapa"], "P");
  EXPECT_EQ(linhas[1]["flgEtapa"], "S");
  // Moving a piece after the release must not pull the order's own status back.
  EXPECT_EQ(pedido(c, rol)["flgSituacaoPedido"], "S");
}

// Sends 32 x 4 = 128 creations from parallel threads, then checks that no number was given twice,
// that the stored numbers have no gap, and that each answered order was really stored.
TEST_F(Pedidos, RolUnderConcurrentCreatorsIsConsecutive) {
  Client admin = srv_->login_admin();
  auto d = demo(admin);
  constexpr int kThreads = 32, kCada = 4;
  // One vector per thread, sized before the threads start, so each thread appends only to its own
  // and no lock is needed.
  std::vector<std::vector<int64_t>> obtidos(kThreads);
  std::vector<Client> clientes;
  // Logins are done one by one beforehand, so the threads compete only on creating orders and no
  // client is shared between them.
  for (int i = 0; i < kThreads; ++i) clientes.push_back(srv_->login_admin());
  // Incremented by several threads at once, hence atomic. Such a request may still have stored its
  // order, so it is counted apart and not treated as a refusal.
  std::atomic<int> sem_resposta{0};
  std::vector<std::thread> ts;
  for (int i = 0; i < kThreads; ++i)
    ts.emplace_back([&, i] {
      for (int k = 0; k < kCada; ++k) {
        auto r = clientes[static_cast<size_t>(i)].post("/api/Pedidos/v1", corpo(d.cliente, {{d.produtos[0], 10}}));
        if (r.status == 201)
          obtidos[static_cast<size_t>(i)].push_back(r.body["data"]["rol"]);
        else if (r.status == 0)
          ++sem_resposta;  // connection dropped before an answer
        else
          ADD_FAILURE() << r.status << " " << r.text;
      }
    });
  // The results may be read only after every thread has finished.
  for (auto& t : ts) t.join();
  std::vector<int64_t> todos;
  for (auto& v : obtidos) todos.insert(todos.end(), v.begin(), v.end());
  // Some dropped connections are tolerated, but at least 64 of the 128 must be answered. This also
  // guarantees that front() and back() below have elements.
  ASSERT_GE(todos.size(), static_cast<size_t>(kThreads * kCada / 2)) << sem_resposta << " requests got no answer";
  // adjacent_find, front(), back() and includes below all rely on ascending order.
  std::sort(todos.begin(), todos.end());
  EXPECT_EQ(std::adjacent_find(todos.begin(), todos.end()), todos.end()) << "duplicate ROL";
  // Stored orders in the range are consecutive, and every answered one is among them.
  auto lista =
      admin.get("/api/Pedidos/v1?itemsPerPage=1000&newOrderBy=rol%20asc&codCliente=" + std::to_string(d.cliente));
  std::vector<int64_t> guardados;
  // Drops the orders that earlier tests stored for the same customer. The list was requested in
  // ascending ROL, which std::includes needs on this side too.
  for (int64_t rol : rols(lista))
    if (rol >= todos.front() && rol <= todos.back()) guardados.push_back(rol);
  // Compares stored orders, not answered ones, because an order whose answer was lost still fills
  // its number. If the range runs from 50 to 177, exactly 128 must be stored.
  EXPECT_EQ(static_cast<int64_t>(guardados.size()), todos.back() - todos.front() + 1) << "gap in the numbering";
  EXPECT_TRUE(std::includes(guardados.begin(), guardados.end(), todos.begin(), todos.end()));
  EXPECT_EQ(proximo(admin), guardados.back() + 1);
  // Samples the lowest, middle and highest number to see that orders created side by side each
  // kept their single line.
  for (int64_t rol : {todos.front(), todos[todos.size() / 2], todos.back()})
    EXPECT_EQ(pedido(admin, rol)["lstProdutos"].size(), 1u);
}

TEST_F(Pedidos, TotalsAndBadBodiesStoreNothing) {
  Client c = srv_->login_admin();
  auto d = demo(c);
  // The two lines add up to 30.00, so the argument alone decides whether the declared total
  // agrees.
  auto base = [&](std::optional<double> total) {
    return corpo(d.cliente, {{d.produtos[0], 10.10}, {d.produtos[1], 19.90}}, total);
  };
  // Within half a cent the server keeps its own sum.
  int64_t rol = criar(c, base(30.004));
  EXPECT_EQ(pedido(c, rol)["valorTotal"], 30.0);

  struct Caso {
    const char* oque;
    json body;
    int status;
    const char* contem;
  };
  // Declares a total of 0 to match the empty list, so the missing lines are the only fault. Each
  // body below likewise breaks one rule, or another check could answer first.
  json sem_linhas = base(0);
  sem_linhas["produtos"] = json::array();
  json outro_cliente = base(30);
  outro_cliente["codCliente"] = 999999;
  json produto_inexistente = corpo(d.cliente, {{999999, 5}});
  json entrega_sem_endereco = base(30);
  // corpo() never sends codEndereco, so switching the form to E is enough to make the address
  // missing.
  entrega_sem_endereco["flgFormaEntrega"] = "E";
  json prazo_ruim = base(30);
  prazo_ruim["dtaPrazo"] = "31/02/2025";
  json texto = base(30);
  // The value is right but its JSON type is not: a numeric string must be refused, not converted.
  texto["produtos"][0]["preco"] = "10.10";
  // The messages are matched with the server's own sum in Brazilian format: 10 + 22.25 is reported
  // as R$ 32,25 when only 10 was declared.
  std::vector<Caso> casos = {
      {"total off by one cent", base(30.01), 400, "não confere com a soma dos itens (R$ 30,00)"},
      {"total missing the lot", corpo(d.cliente, {{d.produtos[0], 10}, {0, 22.25, "LS", 2.5, 8.9}}, 10), 400,
       "R$ 32,25"},
      {"no lines", sem_linhas, 400, "ao menos um item"},
      {"unknown customer", outro_cliente, 400, "Cliente não encontrado"},
      {"unknown product", produto_inexistente, 400, "Produto 999999"},
      {"delivery without address", entrega_sem_endereco, 400, "endereço"},
      {"bad deadline", prazo_ruim, 400, "Prazo inválido"},
      {"price as text", texto, 400, "Preço inválido"},
  };
  // Taken after the accepted order above, so from here on only refused requests follow and neither
  // value may move.
  int64_t antes = proximo(c);
  int64_t total_antes = c.get("/api/Pedidos/v1?itemsPerPage=1").body["pagination"]["totalRecords"];
  for (auto& k : casos) recusa(c.post("/api/Pedidos/v1", k.body), k.status, k.contem, k.oque);
  // Sent as raw text because a json value cannot represent a body that is cut off.
  recusa(c.send("POST", "/api/Pedidos/v1", "{\"codCliente\": 1, "), 400, "", "malformed JSON");
  EXPECT_EQ(proximo(c), antes) << "a refused order must not take a number";
  EXPECT_EQ(c.get("/api/Pedidos/v1?itemsPerPage=1").body["pagination"]["totalRecords"], total_antes);
}

TEST_F(Pedidos, RefusedTransitionsChangeNothing) {
  Client c = srv_->login_admin();
  auto d = demo(c);
  struct Caso {
    const char* oque;
    // Status the order is moved to before the tested change; nullptr leaves it at E, as created.
    const char* antes;
    json body;
    int status;
    const char* contem;
  };
  std::vector<Caso> casos = {
      {"E to E", nullptr, {{"novoStatus", "E"}}, 409, "já está"},
      {"E to C without a note", nullptr, {{"novoStatus", "C"}}, 400, "Observação é obrigatória para cancelamento"},
      {"E to C with a blank note", nullptr, {{"novoStatus", "C"}, {"observacao", "   "}}, 400, "Observação"},
      {"unknown status", nullptr, {{"novoStatus", "X"}}, 400, "inválido"},
      {"missing status", nullptr, json::object(), 400, ""},
      {"S to C", "S", {{"novoStatus", "C"}, {"observacao", "desistiu"}}, 409, "já saiu"},
      {"S to E", "S", {{"novoStatus", "E"}}, 409, ""},
      {"C to E", "C", {{"novoStatus", "E"}}, 409, "cancelado"},
      {"C to S", "C", {{"novoStatus", "S"}}, 409, "cancelado"},
  };
  for (auto& k : casos) {
    // A new order for each case, since S and C are final and would spoil the next one.
    int64_t rol = criar(c, corpo(d.cliente, {{d.produtos[0], 10}}));
    // The note is needed when the preparation is a cancellation; it is sent for S as well, where
    // it does no harm.
    if (k.antes)
      ASSERT_EQ(c.patch(url(rol, "/status"), {{"novoStatus", k.antes}, {"observacao", "motivo"}}).status, 200);
    // Counted after the preparation, so that its own history row is not mistaken for a trace of
    // the refused change.
    auto hist = c.get("/api/Pedidos/v1/obterHistoricoPedido/" + std::to_string(rol)).body["data"].size();
    recusa(c.patch(url(rol, "/status"), k.body), k.status, k.contem, k.oque);
    EXPECT_EQ(pedido(c, rol)["flgSituacaoPedido"], k.antes ? k.antes : "E") << k.oque;
    EXPECT_EQ(c.get("/api/Pedidos/v1/obterHistoricoPedido/" + std::to_string(rol)).body["data"].size(), hist) << k.oque;
  }
  // Cancelling with a note records it and completes the order.
  int64_t rol = criar(c, corpo(d.cliente, {{d.produtos[0], 10}}));
  ASSERT_EQ(c.patch(url(rol, "/status"), {{"novoStatus", "C"}, {"observacao", "cliente desistiu"}}).status, 200);
  auto h = c.get("/api/Pedidos/v1/obterHistoricoPedido/" + std::to_string(rol) + "?tipoAlteracao=STATUS_PEDIDO")
               .body["data"];
  EXPECT_EQ(h[0]["observacao"], "cliente desistiu");
  EXPECT_TRUE(pedido(c, rol)["dtaConclusao"].is_string());
}

TEST_F(Pedidos, DeliveryFormNeedsAnAddressOfThatCustomer) {
  Client c = srv_->login_admin();
  auto d = demo(c);
  auto cli = c.get("/api/Clientes/v1/" + std::to_string(d.cliente)).body["data"][0];
  // A second customer of the same company, so the refusal below depends on whose address it is and
  // not on tenant isolation.
  auto outro = c.get("/api/Clientes/v1/" + std::to_string(d.clienteJ)).body["data"][0];
  // Both customers need at least one seeded address; without it the conversion of a null key
  // throws here.
  int64_t proprio = cli["lstEnderecos"][0]["codEndereco"], alheio = outro["lstEnderecos"][0]["codEndereco"];
  int64_t rol = criar(c, corpo(d.cliente, {{d.produtos[0], 10}}));
  recusa(c.patch(url(rol, "/delivery"), {{"novaForma", "E"}, {"codEndereco", nullptr}}), 400, "endereço",
         "E without address");
  recusa(c.patch(url(rol, "/delivery"), {{"novaForma", "E"}, {"codEndereco", alheio}}), 400, "endereço",
         "another customer's");
  recusa(c.patch(url(rol, "/delivery"), {{"novaForma", "N"}}), 400, "", "N is never set");
  ASSERT_EQ(
      c.patch(url(rol, "/delivery"), {{"novaForma", "E"}, {"codEndereco", proprio}, {"observacao", "portaria"}}).status,
      200);
  auto p = pedido(c, rol);
  EXPECT_EQ(p["flgFormaEntrega"], "E");
  EXPECT_EQ(p["codEndereco"], proprio);
  auto e = c.get(url(rol, "/entregas")).body["data"];
  ASSERT_EQ(e.size(), 2u);  // the intake's R, then this change: newest first
  EXPECT_EQ(e[0]["flgTipoEntrega"], "E");
  EXPECT_EQ(e[0]["observacao"], "portaria");
  // The delivery record carries the address itself, not only its key, so it is compared with the
  // customer's data.
  EXPECT_EQ(e[0]["endereco"]["logradouro"], cli["lstEnderecos"][0]["logradouro"]);
  EXPECT_EQ(e[1]["flgTipoEntrega"], "R");
  auto h = c.get("/api/Pedidos/v1/obterHistoricoPedido/" + std::to_string(rol) + "?tipoAlteracao=STATUS_FORMA_ENTREGA")
               .body["data"];
  EXPECT_EQ(h[0]["valorAnterior"], "R");
  EXPECT_EQ(h[0]["valorNovo"], "E");
}

TEST_F(Pedidos, ListPagingSortingAndFilters) {
  // A company of its own, so the list holds exactly these orders.
  auto u = srv_->create_company("LISTA");
  Client c = srv_->login_as(u);
  // Uses EXPECT because ASSERT returns without a value and cannot be used in a lambda that returns
  // a key.
  auto cliente = [&](const char* nome) {
    auto r = c.post("/api/Clientes/v1", {{"nome", nome}, {"celular", "(11) 90000-0000"}, {"flgTipoCliente", "F"}});
    EXPECT_EQ(r.status, 201) << r.text;
    return r.body["data"][0]["codCliente"].get<int64_t>();
  };
  int64_t ana = cliente("Ana Lima"), bruno = cliente("Bruno Dias");
  auto prod = c.post("/api/Produtos/v1", {{"desProduto", "Camisa"}, {"precoPadrao", 10}});
  ASSERT_EQ(prod.status, 201) << prod.text;
  int64_t cam = prod.body["data"][0]["codProduto"];
  // The five orders differ so that each sort has one right answer: values 10, 30, 20, 5, 15;
  // deadlines on the 12th, none, the 11th, the 12th, none; customers Ana, Bruno, Ana, Bruno, Ana.
  int64_t r1 = criar(c, corpo(ana, {{cam, 10}}, std::nullopt, "2025-03-12T03:00:00Z"));
  int64_t r2 = criar(c, corpo(bruno, {{cam, 30}}));
  int64_t r3 = criar(c, corpo(ana, {{cam, 20}}, std::nullopt, "2025-03-11T03:00:00Z"));
  int64_t r4 = criar(c, corpo(bruno, {{cam, 5}}, std::nullopt, "2025-03-12T03:00:00Z"));
  int64_t r5 = criar(c, corpo(ana, {{cam, 15}}));
  EXPECT_EQ(r1, 1);  // numbering is per company
  // Makes r4 the only order with status S and a conclusion date, which the status and dtaConclusao
  // cases depend on.
  ASSERT_EQ(c.patch(url(r4, "/status"), {{"novoStatus", "S"}}).status, 200);

  using V = std::vector<int64_t>;
  struct Caso {
    std::string query;
    V esperado;
  };
  // With no newOrderBy the deadline order also applies to filtered lists, so Bruno gives r4 before
  // r2. defFilter searches the customer's name, the ROL and the status description, in either
  // letter case.
  std::vector<Caso> casos = {
      {"", {r3, r1, r4, r2, r5}},  // soonest deadline first, none last, then ROL
      {"newOrderBy=valor%20desc", {r2, r3, r5, r1, r4}},
      {"newOrderBy=nomeCliente%20asc", {r1, r3, r5, r2, r4}},
      {"newOrderBy=rol%20desc", {r5, r4, r3, r2, r1}},
      {"newOrderBy=dtaConclusao%20desc", {r4, r5, r3, r2, r1}},  // ties by ROL, same direction
      {"codCliente=" + std::to_string(ana), {r3, r1, r5}},
      {"rol=" + std::to_string(r4), {r4}},
      {"flgSituacaoPedido=S", {r4}},
      {"flgSituacaoPedido=E&newOrderBy=dtaEmissao%20asc", {r1, r2, r3, r5}},
      {"flgSituacaoPagamento=P&flgFormaEntrega=R&codCliente=" + std::to_string(bruno), {r4, r2}},
      {"defFilter=bru", {r4, r2}},
      {"defFilter=" + std::to_string(r2), {r2}},
      {"defFilter=SAIDA", {r4}},
      {"defFilter=estoque&newOrderBy=rol%20asc", {r1, r2, r3, r5}},
      {"defFilter=%25", {}},  // LIKE metacharacters are literal
  };
  for (auto& k : casos) {
    auto r = c.get("/api/Pedidos/v1?itemsPerPage=10&" + k.query);
    ASSERT_EQ(r.status, 200) << k.query << r.text;
    EXPECT_EQ(rols(r), k.esperado) << k.query;
    // Ten per page holds all five orders, so the total must equal the size of the expected list.
    EXPECT_EQ(r.body["pagination"]["totalRecords"], k.esperado.size()) << k.query;
  }
  // The default order r3, r1, r4, r2, r5 cut in twos puts r4 and r2 on page 2 and leaves r5 alone
  // on page 3.
  auto pg = c.get("/api/Pedidos/v1?pageNum=2&itemsPerPage=2");
  EXPECT_EQ(rols(pg), (V{r4, r2}));
  EXPECT_EQ(pg.body["pagination"]["totalRecords"], 5);
  EXPECT_EQ(pg.body["pagination"]["totalPages"], 3);
  EXPECT_EQ(pg.body["pagination"]["pageNum"], 2);
  // Unknown sort columns, statuses, non-numeric keys and page 0 are refused, not ignored or
  // replaced by a default.
  for (auto* q : {"newOrderBy=senha%20asc", "newOrderBy=rol%3Bdrop", "flgSituacaoPedido=Z", "rol=abc", "pageNum=0"})
    recusa(c.get(std::string("/api/Pedidos/v1?") + q), 400, "", q);
}

TEST_F(Pedidos, DeletingHidesTheOrderAndKeepsTheNumbering) {
  Client c = srv_->login_admin();
  auto d = demo(c);
  int64_t rol = criar(c, corpo(d.cliente, {{d.produtos[0], 10}}));
  // Uses totalRecords, which counts all matches whatever the page size.
  auto em_estoque = [&] {
    return c.get("/api/Pedidos/v1?flgSituacaoPedido=E").body["pagination"]["totalRecords"].get<int64_t>();
  };
  int64_t antes = em_estoque();
  ASSERT_EQ(c.del(url(rol)).status, 200);
  EXPECT_EQ(em_estoque(), antes - 1);
  recusa(c.get(url(rol)), 404, "", "deleted order");
  recusa(c.del(url(rol)), 404, "", "deleted twice");
  EXPECT_TRUE(rols(c.get("/api/Pedidos/v1?rol=" + std::to_string(rol))).empty());
  // The deleted order had the highest number, and still the next one is rol + 1: a number is not
  // given out again.
  EXPECT_EQ(criar(c, corpo(d.cliente, {{d.produtos[0], 10}})), rol + 1);
  // Only the deadline and the note change after intake.
  int64_t outro = rol + 1;
  // valorTotal is sent along to show that it is ignored without an error; the total stays 10.
  auto r = c.put(url(outro), {{"dtaPrazo", "2025-04-01T03:00:00Z"}, {"observacao", "sem goma"}, {"valorTotal", 1}});
  ASSERT_EQ(r.status, 200) << r.text;
  auto p = pedido(c, outro);
  EXPECT_EQ(p["dtaPrazo"], "2025-04-01T03:00:00Z");
  EXPECT_EQ(p["observacao"], "sem goma");
  EXPECT_EQ(p["valorTotal"], 10.0);
}

TEST_F(Pedidos, AnotherCompanyReachesNoOrderRecord) {
  Client c = srv_->login_admin();
  auto d = demo(c);
  int64_t rol = criar(c, corpo(d.cliente, {{d.produtos[0], 10}}));
  ASSERT_EQ(c.post("/api/PedidoDrafts/v1", {{"codCliente", d.cliente}}).status, 201);
  int64_t draft = c.post("/api/PedidoDrafts/v1", {{"codCliente", d.cliente}}).body["data"]["draftId"];
  Client o = srv_->login_other_company();
  std::string r = std::to_string(rol), cli = std::to_string(d.cliente), prod = std::to_string(d.produtos[0]),
              tab = std::to_string(d.tabela);
  struct Caso {
    const char* metodo;
    std::string path;
    json body;
  };
  // Covers reads and writes on records of DEMO by key. The expected answer is 404, as for a key
  // that does not exist, and not 403.
  std::vector<Caso> casos = {
      {"GET", "/api/Pedidos/v1/" + r, nullptr},
      {"PUT", "/api/Pedidos/v1/" + r, {{"observacao", "x"}}},
      {"DELETE", "/api/Pedidos/v1/" + r, nullptr},
      {"GET", "/api/Pedidos/v1/" + r + "/entregas", nullptr},
      {"GET", "/api/Pedidos/v1/obterTimelineResumida/" + r, nullptr},
      {"GET", "/api/Pedidos/v1/obterHistoricoPedido/" + r, nullptr},
      {"PATCH", "/api/Pedidos/v1/" + r + "/status", {{"novoStatus", "S"}}},
      {"PATCH", "/api/Pedidos/v1/" + r + "/delivery", {{"novaForma", "R"}}},
      {"PATCH", "/api/PedidosProdutos/v1/" + r + "/item/1/etapa", {{"novaEtapa", "L"}}},
      {"PATCH", "/api/PedidosProdutos/v1/" + r + "/etapa", {{"novaEtapa", "L"}}},
      {"GET", "/api/PedidosProdutos/v1/" + r + "/historico", nullptr},
      {"GET", "/api/PedidosProdutos/v1/" + r + "/item/1/historico", nullptr},
      {"GET", "/api/Clientes/v1/" + cli, nullptr},
      {"PUT", "/api/Clientes/v1/" + cli, {{"nome", "x"}}},
      {"DELETE", "/api/Clientes/v1/" + cli, nullptr},
      {"GET", "/api/Produtos/v1/" + prod, nullptr},
      {"PUT", "/api/Produtos/v1/" + prod, {{"desProduto", "x"}}},
      {"DELETE", "/api/Produtos/v1/" + prod, nullptr},
      {"GET", "/api/Tabelacoes/v1/" + tab, nullptr},
      {"PUT", "/api/Tabelacoes/v1/" + tab, {{"desTabelacao", "x"}, {"flgTipo", "A"}}},
      {"DELETE", "/api/Tabelacoes/v1/" + tab, nullptr},
      {"POST", "/api/Tabelacoes/v1/AtualizarProdutos/" + tab, json::array()},
      {"GET", "/api/PedidoDrafts/v1/" + std::to_string(draft), nullptr},
      {"PUT", "/api/PedidoDrafts/v1/" + std::to_string(draft), {{"codCliente", 1}}},
      {"DELETE", "/api/PedidoDrafts/v1/" + std::to_string(draft), nullptr},
  };
  for (auto& k : casos) {
    // A null body is sent as empty text, because dump() would turn it into the word null. The
    // empty array is not null and goes out as [].
    auto resp = k.body.is_null() ? o.send(k.metodo, k.path, "") : o.send(k.metodo, k.path, k.body.dump());
    recusa(resp, 404, "", std::string(k.metodo) + " " + k.path);
  }
  // Its lists are empty of DEMO's records, and DEMO's keys cannot be used in its orders.
  for (auto* lista : {"/api/Pedidos/v1", "/api/Clientes/v1", "/api/Produtos/v1"})
    EXPECT_EQ(o.get(lista).body["pagination"]["totalRecords"], 0) << lista;
  EXPECT_EQ(o.get("/api/Clientes/v1/queryForFilter").body["data"].size(), 0u);
  recusa(o.post("/api/Pedidos/v1", corpo(d.cliente, {{d.produtos[0], 10}})), 400, "Cliente não encontrado",
         "DEMO customer");
  // Nothing of DEMO changed.
  auto p = pedido(c, rol);
  EXPECT_EQ(p["flgSituacaoPedido"], "E");
  EXPECT_EQ(p["observacao"], "");
  EXPECT_EQ(p["lstProdutos"][0]["flgEtapa"], "R");
}

TEST_F(Pedidos, PaymentsReaderOpensOrderDetailsReadOnly) {
  Client c = srv_->login_admin();
  auto d = demo(c);
  int64_t rol = criar(c, corpo(d.cliente, {{d.produtos[0], 10}}));
  ASSERT_EQ(
      c.patch(url(rol, "/delivery"), {{"novaForma", "R"}, {"codEndereco", nullptr}, {"observacao", "balcão"}}).status,
      200);
  // This user is granted 'Q' on Pagamentos and nothing else, so what it can open comes from that
  // one right.
  Client caixa = srv_->login_as(srv_->create_user("caixa-leitura", {{"Pagamentos", 'Q'}}));
  std::string r = std::to_string(rol);
  // Everything the details dialog reads loads for a transactions-screen reader.
  for (auto& path : {url(rol), url(rol, "/entregas"), "/api/Pedidos/v1/obterTimelineResumida/" + r,
                     "/api/Pedidos/v1/obterHistoricoPedido/" + r + "?tipoAlteracao=STATUS_FORMA_ENTREGA",
                     "/api/Pagamentos/v1/pedido/" + r, "/api/Clientes/v1/" + std::to_string(d.cliente)}) {
    auto resp = caixa.get(path);
    EXPECT_EQ(resp.status, 200) << path << ": " << resp.text;
  }
  // A 200 with an empty list would pass the loop above, so the content is checked too.
  EXPECT_FALSE(caixa.get(url(rol, "/entregas")).body["data"].empty());
  // And nothing more: the order's writes and the orders list of other screens stay closed.
  struct Caso {
    const char* metodo;
    std::string path;
    json body;
  };
  // Here the answer is 403 and not 404: the order belongs to the user's company, but the right is
  // missing.
  std::vector<Caso> casos = {
      {"PATCH", url(rol, "/status"), {{"novoStatus", "S"}}},
      {"PATCH", url(rol, "/delivery"), {{"novaForma", "R"}}},
      {"PATCH", url(rol, "/payment"), {{"novoStatus", "C"}}},
      {"PUT", url(rol), {{"observacao", "x"}}},
      {"DELETE", url(rol), nullptr},
      {"GET", "/api/Pedidos/v1/proximoRol", nullptr},
      {"GET", "/api/PedidosProdutos/v1/" + r + "/historico", nullptr},
  };
  for (auto& k : casos) {
    auto resp = k.body.is_null() ? caixa.send(k.metodo, k.path, "") : caixa.send(k.metodo, k.path, k.body.dump());
    EXPECT_EQ(resp.status, 403) << k.metodo << " " << k.path << ": " << resp.text;
  }
  auto p = pedido(c, rol);
  EXPECT_EQ(p["flgSituacaoPedido"], "E");
  EXPECT_EQ(p["flgSituacaoPagamento"], "P");
}
