/*
 * Passes the request for texts that may hold picture addresses straight to the store.
 */
#include "app/arquivos.h"

#include "store/arquivos_repo.h"

namespace tw::app::arquivos {

std::vector<std::string> textos_com_enderecos(store::Db& db, int64_t empresa_id) {
  return store::arquivos::textos_com_enderecos(db, empresa_id);
}

}  // namespace tw::app::arquivos
