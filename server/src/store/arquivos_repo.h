// Uploaded pictures as the records see them: the addresses written in products, order lines,
// the company's record and unfinished intakes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/db.h"

namespace tw::store::arquivos {

// Every text of the company that may hold a picture's address (an address itself, or a draft's
// JSON with addresses inside); the caller looks for the names in them.
std::vector<std::string> textos_com_enderecos(Db& db, int64_t empresa_id);

}  // namespace tw::store::arquivos
