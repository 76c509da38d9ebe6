/*
 * Reads and saves one company's record. A save is checked first, and a refusal returns before the
 * store is touched; the company written is the one in ator, not one named in the data.
 */
#include "app/config_empresa.h"

#include "domain/clock.h"
#include "store/config_empresa_repo.h"

namespace tw::app::config_empresa {

std::optional<domain::DadosEmpresa> consultar(store::Db& db, int64_t empresa) {
  return store::config_empresa::find(db, empresa);
}

Resultado<Feito> salvar(store::Db& db, const Ator& ator, const domain::DadosEmpresa& dados,
                        const std::string& email_digitado) {
  if (auto no = domain::checar_empresa(dados, email_digitado)) return *no;
  store::config_empresa::save(db, ator.empresa_id, dados, domain::now_iso(), ator.nome);
  return Feito{};
}

}  // namespace tw::app::config_empresa
