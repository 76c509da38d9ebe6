// The caller's company record: read (empty until first saved) and save.
#pragma once

#include <optional>
#include <string>

#include "app/caso.h"
#include "domain/config_empresa.h"

namespace tw::app::config_empresa {

// nullopt while the company never saved its record.
std::optional<domain::DadosEmpresa> consultar(store::Db& db, int64_t empresa);
Resultado<Feito> salvar(store::Db& db, const Ator& ator, const domain::DadosEmpresa& dados,
                        const std::string& email_digitado);

}  // namespace tw::app::config_empresa
