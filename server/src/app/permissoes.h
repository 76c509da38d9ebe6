// Page flags of a user: read one row per page of the catalogue, and merge the rows sent.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/caso.h"
#include "domain/permissions.h"
#include "store/usuarios_repo.h"

namespace tw::app::permissoes {

// One page of the catalogue with the user's flag ("N" when never set) and, when set, its record.
struct PaginaAcesso {
  const domain::Page* pagina;
  std::string flag;
  std::optional<store::usuarios::Flag> gravada;
};

// Every page of the catalogue, in its order.
std::vector<PaginaAcesso> paginas_do_usuario(store::Db& db, int64_t user_id);

// The same for a user of the company; 404 for another company's or an unknown user. Reading
// another user's flags needs view access to users or permissions (`pode_ver_outros`).
Resultado<std::vector<PaginaAcesso>> consultar(store::Db& db, const Ator& ator, int64_t user_id, bool pode_ver_outros);

// codPagina -> "E" | "Q" | "N", already checked against the catalogue.
using Mudancas = std::vector<std::pair<int64_t, std::string>>;
// Reads each row: a known page and a flag E, Q or N (empty: N).
Resultado<std::pair<int64_t, std::string>> ler_mudanca(int64_t cod_pagina, const std::string& flag);
Resultado<Feito> gravar(store::Db& db, const Ator& ator, int64_t user_id, const Mudancas& mudancas);

}  // namespace tw::app::permissoes
