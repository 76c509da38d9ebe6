// The order's history (pedido_historico): one entry for each change of situation, delivery or total.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "store/db.h"

namespace tw::store::pedido_historico {

// tipo: STATUS_PEDIDO, STATUS_PAGAMENTO, STATUS_FORMA_ENTREGA or VALOR_TOTAL; anterior is null on
// the order's first entries.
void registrar(Db& db, int64_t empresa, int64_t rol, const std::string& tipo,
               const std::optional<std::string>& anterior, const std::string& novo, const std::string& usuario,
               const std::string& observacao, const std::string& quando);

}  // namespace tw::store::pedido_historico
