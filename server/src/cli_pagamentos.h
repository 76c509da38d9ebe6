// Server flags of the payment module. main() adds them before parsing and applies them after.
#pragma once

namespace CLI {
class App;
}

namespace tw::cli::pagamentos {

void adicionarOpcoes(CLI::App& app);
// Validates and applies what was parsed; throws CLI::ValidationError on bad values.
void aplicarOpcoes();

}  // namespace tw::cli::pagamentos
