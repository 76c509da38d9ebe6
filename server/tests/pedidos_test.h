// Helpers shared by the order, stage, catalogue, draft and dashboard integration tests.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/harness.h"

namespace tw::test::pedidos {

// Builds order bodies and checks answers for the integration tests. demo() comes first, as its
// customer and product keys go into the Linha values that corpo() turns into a request body;
// criar() posts that body and pedido() reads the stored order back. recusa() is the counterpart
// for requests that must fail.
struct Linha {
  int64_t codProduto;  // 0: weight lot
  double preco;
  std::string servico = "LS";
  // Read only for weight lots; corpo() ignores both on a product line.
  double peso = 0, precoKg = 0;
};

// Without total the body declares the sum of the line prices, so it agrees by itself; pass one to
// test a disagreement.
inline json corpo(int64_t codCliente, const std::vector<Linha>& linhas, std::optional<double> total = std::nullopt,
                  const std::string& prazo = "") {
  json produtos = json::array(), pesagens = json::array();
  double soma = 0;
  // Counts product lines only, so a product, a lot and a product get items 1 and 2.
  int n = 0;
  for (auto& l : linhas) {
    soma += l.preco;
    if (l.codProduto == 0)
      pesagens.push_back({{"peso", l.peso}, {"precoKg", l.precoKg}, {"preco", l.preco}, {"flgTipoServico", l.servico}});
    else
      produtos.push_back({{"rol", 0},
                          {"item", ++n},
                          {"codProduto", l.codProduto},
                          {"cor", "BRANCO"},
                          {"descricaoCor", ""},
                          {"flgTipoServico", l.servico},
                          {"preco", l.preco},
                          {"quantidade", 1},
                          {"tipoPrecificacao", "T"}});
  }
  json b = {{"codCliente", codCliente},
            {"flgSituacaoPedido", "E"},
            {"flgSituacaoPagamento", "P"},
            {"flgFormaEntrega", "R"},
            {"isActive", "Y"},
            {"dtaEmissao", "2025-03-10T12:00:00.000Z"},
            {"valorTotal", total.value_or(soma)},
            {"produtos", produtos}};
  // The key is left out when there are no lots, and likewise the deadline when none is given.
  if (!pesagens.empty()) b["pesagens"] = pesagens;
  if (!prazo.empty()) b["dtaPrazo"] = prazo;
  return b;
}

// Creates the order and answers its ROL (fails the test on refusal).
inline int64_t criar(Client& c, const json& body) {
  auto r = c.post("/api/Pedidos/v1", body);
  EXPECT_EQ(r.status, 201) << r.text;
  // A refusal gives 0 after marking the failure, so the caller keeps running.
  if (r.status != 201) return 0;
  return r.body["data"]["rol"].get<int64_t>();
}

inline json pedido(Client& c, int64_t rol) {
  auto r = c.get("/api/Pedidos/v1/" + std::to_string(rol));
  EXPECT_EQ(r.status, 200) << r.text;
  // Reading answers an array even for one order, while creating answers the object itself.
  return r.body["data"][0];
}

inline void recusa(const Response& r, int status, const std::string& contem, const std::string& oque) {
  EXPECT_EQ(r.status, status) << oque << ": " << r.text;
  // Stops this helper only, not the calling test, before a non-object body is indexed.
  ASSERT_TRUE(r.body.is_object()) << oque << ": " << r.text;
  EXPECT_EQ(r.body["success"], false) << oque;
  auto msg = r.body["processMessage"].is_string() ? r.body["processMessage"].get<std::string>() : "";
  EXPECT_FALSE(msg.empty()) << oque;
  // An empty contem accepts whatever message came, as long as there is one.
  if (!contem.empty()) EXPECT_NE(msg.find(contem), std::string::npos) << oque << ": " << msg;
}

// Keys of the seeded demo catalogue, read through the API.
struct Demo {
  int64_t cliente = 0, clienteJ = 0;
  std::vector<int64_t> produtos;
  int64_t tabela = 0;
};
// Throws instead of returning partial keys, since tests index produtos[0] and produtos[1]
// unchecked.
inline Demo demo(Client& c) {
  Demo d;
  auto lc = c.get("/api/Clientes/v1?itemsPerPage=50&newOrderBy=codCliente%20asc");
  if (lc.status != 200) throw std::runtime_error("demo catalogue unreadable: " + lc.text);
  for (auto& cli : lc.body["data"]) {
    // Zero means not found yet, so the lowest key of each type is kept.
    if (cli["flgTipoCliente"] == "J" && !d.clienteJ) d.clienteJ = cli["codCliente"];
    if (cli["flgTipoCliente"] == "F" && !d.cliente) d.cliente = cli["codCliente"];
  }
  auto lp = c.get("/api/Produtos/v1?itemsPerPage=50");
  for (auto& p : lp.body["data"]) d.produtos.push_back(p["codProduto"]);
  d.tabela = c.get("/api/Tabelacoes/v1?itemsPerPage=1").body["data"][0]["codTabelacao"];
  if (d.produtos.size() < 2 || !d.cliente || !d.clienteJ) throw std::runtime_error("demo catalogue incomplete");
  return d;
}

}  // namespace tw::test::pedidos
