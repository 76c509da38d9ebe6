// Flags of the payment module and the `company set-pix` subcommand.
#include "cli_pagamentos.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>
#include <memory>

#include "app/pagamentos.h"
#include "cli.h"
#include "domain/pix.h"

namespace tw::cli::pagamentos {

namespace {

namespace pix = tw::pix;

struct Opcoes {
  std::string segredo;
  // Any negative value means no simulated provider. 0 is a real delay, so it cannot serve as the
  // unset mark.
  double simuladoS = -1;
  double timeoutS = 900;
} g_opcoes;

// Rounds to the nearest millisecond: 2.5006 s gives 2500.6 + 0.5, cut to 2501. The cast cuts
// toward zero, so this holds only for values of 0 or more; aplicarOpcoes keeps negatives away from
// it.
int64_t ms(double segundos) { return static_cast<int64_t>(segundos * 1000.0 + 0.5); }

void adicionarSetPix(CLI::App& company) {
  auto* cmd = company.add_subcommand("set-pix", "Define a chave, o nome e a cidade do recebedor PIX da empresa");
  auto db = std::make_shared<std::string>();
  auto codigo = std::make_shared<std::string>();
  auto r = std::make_shared<store::pagamentos::RecebedorPix>();
  cmd->add_option("--db", *db, "Banco (como em --db)")->required();
  cmd->add_option("--code", *codigo, "Código da empresa")->required();
  cmd->add_option("--key", r->chave, "Chave PIX (CPF/CNPJ, e-mail, +55 telefone ou chave aleatória)")->required();
  cmd->add_option("--name", r->nome, "Nome do recebedor (até 25 caracteres no código PIX)")->required();
  cmd->add_option("--city", r->cidade, "Cidade do recebedor (até 15 caracteres no código PIX)")->required();
  cmd->callback([=] {
    // Runs before open_migrated, so refused receiver data leaves the database untouched.
    if (auto erro = pix::validarRecebedor({r->chave, r->nome, r->cidade}))
      throw CLI::ValidationError("company set-pix", *erro);
    auto pool = open_migrated(*db);
    auto lease = pool->lease();
    const auto empresa = require_company(*lease, *codigo);
    app::pagamentos::definirRecebedorPix(*lease, empresa, *r);
    // Shows the folded name and city within the 25 and 15 characters the option help gives for the
    // PIX code; definirRecebedorPix received them as typed.
    std::cout << "Recebedor PIX definido: " << pix::asciiFold(r->nome, 25) << " / " << pix::asciiFold(r->cidade, 15)
              << std::endl;
  });
}

const CompanyCommand setPix{adicionarSetPix};

}  // namespace

void adicionarOpcoes(CLI::App& app) {
  // The environment only fills the initial value. Parsing comes later and overwrites it when the
  // flag is given, so the flag wins.
  if (const char* s = std::getenv("TIDEWELL_PIX_WEBHOOK_SECRET")) g_opcoes.segredo = s;
  app.add_option("--pix-webhook-secret", g_opcoes.segredo,
                 "Segredo compartilhado do webhook do provedor PIX (ou TIDEWELL_PIX_WEBHOOK_SECRET); "
                 "vazio desliga o webhook");
  app.add_option("--pix-simulado", g_opcoes.simuladoS,
                 "Provedor PIX simulado: aprova cada cobrança após estes segundos (demonstração e testes)");
  app.add_option("--pix-timeout", g_opcoes.timeoutS,
                 "Segundos até uma cobrança PIX sem resposta virar TIMEOUT (0: nunca)")
      ->capture_default_str();
}

void aplicarOpcoes() {
  if (g_opcoes.timeoutS < 0) throw CLI::ValidationError("--pix-timeout", "não pode ser negativo");
  // An empty secret passes because it turns the webhook off; one of 15 bytes is refused.
  if (!g_opcoes.segredo.empty() && g_opcoes.segredo.size() < 16)
    throw CLI::ValidationError("--pix-webhook-secret", "use ao menos 16 caracteres");
  app::pagamentos::Config c;
  c.webhookSecret = g_opcoes.segredo;
  // Every negative delay becomes exactly -1, so -5 acts like an absent flag, while 1.5 becomes
  // 1500.
  c.simuladoAtrasoMs = g_opcoes.simuladoS < 0 ? -1 : ms(g_opcoes.simuladoS);
  c.timeoutMs = ms(g_opcoes.timeoutS);
  // Reached only after both checks, so a bad flag throws before any part of the configuration is
  // applied.
  app::pagamentos::configurar(c);
}

}  // namespace tw::cli::pagamentos
