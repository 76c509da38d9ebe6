// GET /api/health: who answers on this port, without a session. The launcher checks it, so a
// window is never opened against some other program that holds the port; the client reads
// from it whether PIX charges are approved by the simulated provider, to say so on screen.
#include "app/pagamentos.h"
#include "http/api.h"

#ifndef TIDEWELL_VERSION
#define TIDEWELL_VERSION "desconhecida"
#endif

namespace {

void health(tw::http::Ctx& c) {
  c.raw(200, tw::http::json{{"servico", "tidewell-server"},
                            {"versao", TIDEWELL_VERSION},
                            {"pixSimulado", tw::app::pagamentos::config().simuladoAtrasoMs >= 0}});
}

using namespace tw::domain::acesso;
const tw::http::Routes routes{{
    {"GET", "/api/health", publica(), health},
}};

}  // namespace
