// Uploaded pictures as the records see them, for the clean-up of those no record uses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/db.h"

namespace tw::app::arquivos {

// Every text of the company that may hold a picture's address (an address itself, or a draft's
// JSON with addresses inside); the caller looks for the names in them.
std::vector<std::string> textos_com_enderecos(store::Db& db, int64_t empresa_id);

}  // namespace tw::app::arquivos
