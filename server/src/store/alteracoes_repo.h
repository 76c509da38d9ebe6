// The count of changes made to the database by programs other than a running server (the
// administration commands): such a program moves it once its changes are committed, and a
// running server that sees it move forgets what it keeps in memory (http/server.cpp).
#pragma once

#include <cstdint>

#include "store/db.h"

namespace tw::store::alteracoes {

int64_t contagem(Db& db);
void anunciar(Db& db);

}  // namespace tw::store::alteracoes
