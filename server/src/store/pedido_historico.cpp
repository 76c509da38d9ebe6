/*
 * Appends one row to the order history per call, stamped with the time the caller passes.
 */
#include "store/pedido_historico.h"

namespace tw::store::pedido_historico {

void registrar(Db& db, int64_t empresa, int64_t rol, const std::string& tipo,
               const std::optional<std::string>& anterior, const std::string& novo, const std::string& usuario,
               const std::string& observacao, const std::string& quando) {
  // Values follow the column list, not the parameter order. A missing anterior becomes NULL,
  // distinct from an empty string.
  db.exec(
      "INSERT INTO pedido_historico (empresa_id, rol, tipo_alteracao, data_alteracao, usuario, valor_anterior, "
      "valor_novo, observacao) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      {empresa, rol, tipo, quando, usuario, anterior ? Value(*anterior) : Value(nullptr), novo, observacao});
}

}  // namespace tw::store::pedido_historico
