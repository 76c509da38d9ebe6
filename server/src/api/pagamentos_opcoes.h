#pragma once
// Server flags of the payment module. main() adds them before parsing and applies
// them after.
namespace CLI {
class App;
}

namespace tidewell::pagamentos {

void adicionarOpcoes(CLI::App& app);
// Validates and applies what was parsed; throws CLI::ValidationError on bad values.
void aplicarOpcoes();

}  // namespace tidewell::pagamentos
