#include "store/alteracoes_repo.h"

namespace tw::store::alteracoes {

int64_t contagem(Db& db) { return db.scalar_i64("SELECT contagem FROM alteracoes_externas WHERE id = 1"); }

void anunciar(Db& db) { db.exec("UPDATE alteracoes_externas SET contagem = contagem + 1 WHERE id = 1"); }

}  // namespace tw::store::alteracoes
