// Flags, the `company set-pix` subcommand and the demo company's PIX receiver.
#include "api/pagamentos_opcoes.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>

#include "api/pagamentos_servico.h"
#include "cli.h"
#include "domain/empresas.h"
#include "domain/pix.h"

namespace tidewell::pagamentos {

namespace {

// CLI11 writes straight into these fields while parsing, so they must outlive the setup function.
// A negative simuladoS means no simulated provider.
struct Opcoes {
    std::string segredo;
    double simuladoS = -1;
    double timeoutS = 900;
} g_opcoes;

// Adds a half before cutting off, which rounds to the nearest millisecond for values from zero up:
// 2.5 s gives 2500. A negative value would go the wrong way (-1 gives -999), so aplicarOpcoes
// handles negatives before calling it.
std::int64_t ms(double segundos) { return static_cast<std::int64_t>(segundos * 1000.0 + 0.5); }

// The options keep references to these strings and the callback runs after this function has
// returned. Shared pointers copied into the lambda keep them alive until then.
void adicionarSetPix(CLI::App& company) {
    auto* cmd = company.add_subcommand("set-pix", "Define a chave, o nome e a cidade do recebedor PIX da empresa");
    auto db = std::make_shared<std::string>();
    auto codigo = std::make_shared<std::string>();
    auto r = std::make_shared<RecebedorPix>();
    cmd->add_option("--db", *db, "Banco (como em --db)")->required();
    cmd->add_option("--code", *codigo, "Código da empresa")->required();
    cmd->add_option("--key", r->chave, "Chave PIX (CPF/CNPJ, e-mail, +55 telefone ou chave aleatória)")->required();
    cmd->add_option("--name", r->nome, "Nome do recebedor (até 25 caracteres no código PIX)")->required();
    cmd->add_option("--city", r->cidade, "Cidade do recebedor (até 15 caracteres no código PIX)")->required();
    cmd->callback([=] {
        // The receiver is checked before the database is opened, so a bad key or name ends as an
        // ordinary command-line error.
        if (auto erro = pix::validarRecebedor({r->chave, r->nome, r->cidade}))
            throw CLI::ValidationError("company set-pix", *erro);
        auto pool = tw::cli::open_migrated(*db);
        auto lease = pool->lease();
        const auto empresa = tw::cli::require_company(*lease, *codigo);
        salvarRecebedorPix(*lease, empresa, *r);
        // The settings keep the text as typed. What is printed is the folded form cut to 25 and 15
        // characters, so the operator sees the limits the help text mentions applied.
        std::cout << "Recebedor PIX definido: " << pix::asciiFold(r->nome, 25) << " / "
                  << pix::asciiFold(r->cidade, 15) << std::endl;
    });
}

// The constructor takes the function during static initialization; nothing here calls
// adicionarSetPix directly.
const tw::cli::CompanyCommand setPix{adicionarSetPix};

// The demo company can show a PIX charge from its first start. The key is the
// well-known sample CPF, which no real account uses.
const tw::domain::DemoSeed seedPix{"pagamentos", [](tw::store::Db& db, std::int64_t empresa) {
    salvarRecebedorPix(db, empresa, {"52998224725", "Lavanderia Demo", "Sao Paulo"});
}};

}  // namespace

void adicionarOpcoes(CLI::App& app) {
    // The environment is read before the flag is declared. Parsing overwrites the field when the
    // flag is given, so the flag wins over the variable.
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

// Has to run before iniciarLiquidacao, which looks at the configuration once to decide whether to
// start its thread.
void aplicarOpcoes() {
    if (g_opcoes.timeoutS < 0) throw CLI::ValidationError("--pix-timeout", "não pode ser negativo");
    // An empty secret is allowed, as it switches the webhook off; a secret of 1 to 15 characters
    // is refused.
    if (!g_opcoes.segredo.empty() && g_opcoes.segredo.size() < 16)
        throw CLI::ValidationError("--pix-webhook-secret", "use ao menos 16 caracteres");
    Config c;
    c.webhookSecret = g_opcoes.segredo;
    // Any negative delay becomes exactly -1. Zero stays zero and still counts as simulated.
    c.simuladoAtrasoMs = g_opcoes.simuladoS < 0 ? -1 : ms(g_opcoes.simuladoS);
    c.timeoutMs = ms(g_opcoes.timeoutS);
    configurar(c);
}

}  // namespace tidewell::pagamentos
