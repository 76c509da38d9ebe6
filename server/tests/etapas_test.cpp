// Production stages over HTTP: the whole-order update, the conference's narrow right, the
// stage configuration.
#include "pedidos_test.h"

using namespace tw::test;
using namespace tw::test::pedidos;

namespace {
std::string base(int64_t rol) { return "/api/PedidosProdutos/v1/" + std::to_string(rol); }
// Reads the stages back in the order of lstProdutos, so a test can compare the whole order with
// one literal list.
std::vector<std::string> etapas_de(Client& c, int64_t rol) {
  std::vector<std::string> out;
  auto p = pedido(c, rol);
  for (auto& i : p["lstProdutos"]) out.push_back(i["flgEtapa"]);
  return out;
}
}  // namespace

TEST(Etapas, WholeOrderUpdateIsAllOrNothing) {
  TestServer srv;
  Client c = srv.login_admin();
  auto d = demo(c);
  // Lines: 1 LS, 2 SE, 3 AP, 4 LP.
  int64_t rol = criar(c, corpo(d.cliente, {{d.produtos[0], 10, "LS"},
                                           {d.produtos[1], 10, "SE"},
                                           {d.produtos[2], 10, "AP"},
                                           {d.produtos[3], 10, "LP"}}));
  using V = std::vector<std::string>;
  // L is not the next stage of the ironing-only line: nothing moves.
  recusa(c.patch(base(rol) + "/etapa", {{"novaEtapa", "L"}}), 409, "Item 3", "AP line cannot wash");
  // Lines that could have moved to L must still be at R, which proves that the refusal of item 3
  // held back the whole update.
  EXPECT_EQ(etapas_de(c, rol), (V{"R", "R", "R", "R"}));
  // The chosen lines only.
  auto r = c.patch(base(rol) + "/etapa", {{"novaEtapa", "L"}, {"itens", {1, 2, 4}}, {"observacao", "lote da manhã"}});
  ASSERT_EQ(r.status, 200) << r.text;
  EXPECT_EQ(r.body["data"]["itensAlterados"], json::array({1, 2, 4}));
  EXPECT_EQ(etapas_de(c, rol), (V{"L", "L", "R", "L"}));
  // Lines already at the stage stay; the others must reach it in one step.
  recusa(c.patch(base(rol) + "/etapa", {{"novaEtapa", "P"}}), 409, "Nenhuma etapa foi alterada", "mixed flows");
  ASSERT_EQ(c.patch(base(rol) + "/etapa", {{"novaEtapa", "P"}, {"itens", {2}}}).status, 200);
  // Repeating the update is a conflict, not a silent success, when none of the chosen lines would
  // change.
  recusa(c.patch(base(rol) + "/etapa", {{"novaEtapa", "P"}, {"itens", {2}}}), 409, "já estão", "nothing to move");
  recusa(c.patch(base(rol) + "/etapa", {{"novaEtapa", "L"}, {"itens", {7}}}), 404, "Item 7", "unknown line");
  recusa(c.patch(base(rol) + "/etapa", {{"novaEtapa", "Q"}}), 400, "Etapa inválida", "unknown stage");
  recusa(c.patch(base(rol) + "/etapa", {{"itens", {1}}}), 400, "", "no stage");
  EXPECT_EQ(etapas_de(c, rol), (V{"L", "P", "R", "L"}));
  auto h = c.get(base(rol) + "/historico");
  // Three lines moved in the first update and one in the second, 3 + 1 = 4; the refused requests
  // must leave no entry. The first update's note at index 3 shows that the list runs from newest
  // to oldest.
  ASSERT_EQ(h.body["data"].size(), 4u);
  EXPECT_EQ(h.body["data"][3]["observacao"], "lote da manhã");
}

TEST(Etapas, ConferenceViewOnlyUserMayOnlyCheckPiecesIn) {
  TestServer srv;
  Client admin = srv.login_admin();
  auto d = demo(admin);
  int64_t rol = criar(admin, corpo(d.cliente, {{d.produtos[0], 10, "SE"}, {d.produtos[1], 10, "SE"}}));
  ASSERT_EQ(admin.patch(base(rol) + "/item/1/etapa", {{"novaEtapa", "L"}}).status, 200);
  Client conf = srv.login_as(srv.create_user("conferente", {{"Conferência", 'Q'}}));
  // Washing is the proper next stage for this line, so the 403 comes from the user's right and not
  // from the flow.
  recusa(conf.patch(base(rol) + "/item/2/etapa", {{"novaEtapa", "L"}}), 403, "", "view-only washing");
  auto ok = conf.patch(base(rol) + "/item/1/etapa", {{"novaEtapa", "P"}, {"observacao", "Conferência efetuada"}});
  EXPECT_EQ(ok.status, 200) << ok.text;
  // P is still only the next step: a piece just received is not ready.
  recusa(conf.patch(base(rol) + "/item/2/etapa", {{"novaEtapa", "P"}}), 409, "", "view-only skip to P");
  // P is the stage this user may set line by line, but the whole-order route stays closed to them.
  recusa(conf.patch(base(rol) + "/etapa", {{"novaEtapa", "P"}}), 403, "", "view-only whole order");
  EXPECT_EQ(etapas_de(admin, rol), (std::vector<std::string>{"P", "R"}));
}

TEST(Etapas, ConfigAnswersFlowsAndLabels) {
  TestServer srv;
  Client c = srv.login_admin();
  // An empty idioma sends the request without the parameter, and the answer must then fall back to
  // "pt".
  struct Caso {
    std::string idioma;
    const char* rotuloA;
  } casos[] = {{"pt", "Passando"}, {"en", "Ironing"}, {"", "Passando"}};
  for (auto& k : casos) {
    auto r = c.get("/api/PedidosProdutos/v1/etapas/config" + (k.idioma.empty() ? "" : "?idioma=" + k.idioma));
    ASSERT_EQ(r.status, 200) << r.text;
    auto cfg = r.body["data"][0];
    EXPECT_EQ(cfg["idioma"], k.idioma.empty() ? "pt" : k.idioma);
    std::vector<std::string> ap;
    for (auto& e : cfg["etapasPorServico"]["AP"]) ap.push_back(e["codigo"]);
    // The ironing flow has no L, which is why the whole-order test expects washing to be refused
    // for its AP line.
    EXPECT_EQ(ap, (std::vector<std::string>{"R", "A", "P"}));
    // The label is looked up by position, so this also fixes the order of todasEtapas: the ironing
    // stage must be fourth.
    EXPECT_EQ(cfg["todasEtapas"][3]["descricao"], k.rotuloA);
    EXPECT_EQ(cfg["etapasPorServico"].size(), 4u);
  }
}
