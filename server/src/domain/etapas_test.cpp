/*
 * Table-driven checks of the stage rules: which stage follows another in each service flow,
 * whether a requested move is taken or refused, and how stages are labelled per language. The
 * first two tests look at the same flows from two sides, as a move to the following stage is
 * expected to pass and a skip or a step back to give 409. Codes and texts are compared literally.
 */
#include "domain/etapas.h"

#include <gtest/gtest.h>

using namespace tw::etapas;

TEST(Etapas, NextStageFollowsTheServiceFlow) {
  struct Case {
    const char *servico, *etapa, *proxima;
  } cases[] = {
      {"LS", "R", "L"}, {"LS", "L", "S"}, {"LS", "S", "P"},     {"LS", "P", nullptr}, {"SE", "R", "L"},
      {"SE", "L", "P"}, {"AP", "R", "A"}, {"AP", "L", nullptr},  // L is not in the ironing-only flow
      {"LP", "L", "A"}, {"LP", "A", "P"}, {"LP", "P", nullptr}, {"XX", "R", nullptr},
  };
  for (auto& c : cases) {
    auto p = proxima(c.servico, c.etapa);
    if (c.proxima) {
      // ASSERT ends the test here, because the next line dereferences p and an empty optional
      // holds nothing to read.
      ASSERT_TRUE(p) << c.servico << " " << c.etapa;
      EXPECT_EQ(*p, c.proxima);
    } else {
      EXPECT_FALSE(p) << c.servico << " " << c.etapa;
    }
  }
  // A line without service or stage is LS at R.
  EXPECT_EQ(*proxima(servicoEfetivo(""), etapaEfetiva("")), "L");
}

TEST(Etapas, DecisionAcceptsOnlyTheNextStepOrAReadyRecheck) {
  struct Case {
    const char *servico, *atual, *nova;
    int status;
  } cases[] = {
      {"", "", "L", 0},       // no service, no stage: LS at R
      {"LS", "R", "S", 409},  // skip
      {"LS", "L", "R", 409},  // backwards
      {"LS", "S", "P", 0},    // the conference's one step from ready
      {"LS", "P", "P", 0},    // conference re-check of a ready piece
      {"SE", "R", "P", 409}, {"AP", "R", "A", 0}, {"AP", "R", "L", 409}, {"LS", "R", "Z", 400}, {"LS", "R", "R", 409},
  };
  for (auto& c : cases) {
    auto d = decidir(c.servico, c.atual, c.nova, 3);
    EXPECT_EQ(d.recusa ? d.recusa->status : 0, c.status) << c.servico << " " << c.atual << "->" << c.nova;
    // Exactly one of the two is set: an accepted move has an effect and no refusal.
    EXPECT_NE(d.efeito.has_value(), d.recusa.has_value());
  }
  EXPECT_EQ(*decidir("LS", "P", "P", 1).efeito, Efeito::Reconfere);
  auto skip = decidir("LS", "R", "S", 2);
  EXPECT_EQ(skip.recusa->mensagem,
            "Item 2 está em Recebido e só pode avançar para Lavando no fluxo LS, não para Secando.");
}

TEST(Etapas, LabelsAndConfig) {
  EXPECT_EQ(rotulo("A"), "Passando");
  EXPECT_EQ(rotulo("A", "en"), "Ironing");
  EXPECT_EQ(rotulo("A", "fr"), "A");
  EXPECT_EQ(rotulo("Q"), "Q");
  auto c = config("en");
  EXPECT_EQ(c["idioma"], "en");
  EXPECT_EQ(c["etapasPorServico"]["LP"].size(), 4u);
  EXPECT_EQ(c["etapasPorServico"]["LP"][2]["codigo"], "A");
  EXPECT_EQ(c["todasEtapas"][4]["descricao"], "Ready");
  // An unknown language falls back to Portuguese here, while rotulo above falls back to the bare
  // code.
  EXPECT_EQ(config("xx")["idioma"], "pt");
}
