#include "store/arquivos_repo.h"

namespace tw::store::arquivos {

std::vector<std::string> textos_com_enderecos(Db& db, int64_t empresa_id) {
  std::vector<std::string> out;
  for (auto& r : db.query("SELECT url_imagem AS t FROM produtos WHERE empresa_id = ? AND url_imagem <> '' "
                          "UNION ALL SELECT url_foto FROM pedido_itens WHERE empresa_id = ? AND url_foto <> '' "
                          "UNION ALL SELECT logo_url FROM empresa_config WHERE empresa_id = ? AND logo_url <> '' "
                          "UNION ALL SELECT payload FROM pedido_drafts WHERE empresa_id = ? "
                          "AND payload LIKE '%/api/Storage/arquivos/%'",
                          {empresa_id, empresa_id, empresa_id, empresa_id}))
    out.push_back(r.str("t"));
  return out;
}

}  // namespace tw::store::arquivos
