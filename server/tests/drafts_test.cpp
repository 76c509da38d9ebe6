// Intake drafts over HTTP: the key comes back as draftId, and a draft is its author's alone.
#include "pedidos_test.h"

using namespace tw::test;

// Follows one draft through create, read, replace and delete. The steps depend on each other: the
// attempts by others and the malformed update run while the draft still exists, and the deletion
// comes last.
TEST(Drafts, RoundTripOwnedByItsAuthor) {
  TestServer srv;
  Client c = srv.login_admin();
  json draft = {{"codCliente", 1},
                {"flgSituacaoPedido", "E"},
                {"flgFormaEntrega", "R"},
                {"flgSituacaoPagamento", "P"},
                {"dtaPrazo", "2025-03-10T00:00:00.000Z"},
                {"produtos", json::array({{{"codProduto", 0},
                                           {"desProduto", "Lote de Roupas (por Peso)"},
                                           {"preco", 22.25},
                                           {"peso", 2.5},
                                           {"precoKg", 8.9},
                                           {"cor", "BRANCO"},
                                           {"flgTipoServico", "LS"}}})}};
  auto r = c.post("/api/PedidoDrafts/v1", draft);
  ASSERT_EQ(r.status, 201) << r.text;
  ASSERT_TRUE(r.body["data"]["draftId"].is_number_integer());
  std::string url = "/api/PedidoDrafts/v1/" + r.body["data"]["draftId"].dump();
  auto g = c.get(url);
  ASSERT_EQ(g.status, 200);
  // The lines must come back exactly as sent, including the one sold by weight with codProduto 0.
  EXPECT_EQ(g.body["data"]["produtos"], draft["produtos"]);
  EXPECT_EQ(g.body["data"]["dtaPrazo"], "2025-03-10T00:00:00.000Z");
  // The update empties the list and adds a field the first version lacked, so the reread shows
  // that an empty array replaces the old lines instead of being ignored.
  draft["produtos"] = json::array();
  draft["codTabelacao"] = 2;
  ASSERT_EQ(c.put(url, draft).status, 200);
  auto g2 = c.get(url).body["data"];
  EXPECT_EQ(g2["produtos"], json::array());
  EXPECT_EQ(g2["codTabelacao"], 2);

  // Another user of the same company sees nothing of it.
  Client outro = srv.login_as(srv.create_user("balcao2", {{"Novo Pedido", 'E'}}));
  // The answer is 404 and not 403, so the other user does not learn that the draft exists. PUT
  // carries a valid empty object, so the refusal cannot be blamed on its body.
  for (auto* m : {"GET", "PUT", "DELETE"})
    EXPECT_EQ(outro.send(m, url, m == std::string("PUT") ? "{}" : "").status, 404) << m;
  // Sent by the author, so ownership is not in question: the body is valid JSON but an array, not
  // an object.
  EXPECT_EQ(c.send("PUT", url, "[1,2]").status, 400);
  EXPECT_EQ(c.del(url).status, 200);
  EXPECT_EQ(c.get(url).status, 404);
}
