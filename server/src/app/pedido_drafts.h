// Intake drafts: the unfinished order of one user, kept as the JSON text the screen sent.
#pragma once

#include <string>

#include "app/caso.h"
#include "store/pedido_drafts_repo.h"

namespace tw::app::pedido_drafts {

using store::pedido_drafts::Draft;

Draft criar(store::Db& db, const Ator& ator, const std::string& payload);
// Only the caller's own drafts are found.
Resultado<Draft> obter(store::Db& db, const Ator& ator, int64_t id);
Resultado<Draft> alterar(store::Db& db, const Ator& ator, int64_t id, const std::string& payload);
Resultado<Feito> excluir(store::Db& db, const Ator& ator, int64_t id);

}  // namespace tw::app::pedido_drafts
