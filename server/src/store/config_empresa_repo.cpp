/*
 * Loads and stores the single empresa_config row of a company, converting between its columns and
 * DadosEmpresa.
 */
#include "store/config_empresa_repo.h"

namespace tw::store::config_empresa {

std::optional<domain::DadosEmpresa> find(Db& db, int64_t empresa) {
  auto r = db.one("SELECT * FROM empresa_config WHERE empresa_id = ?", {empresa});
  if (!r) return std::nullopt;
  // Filled by position, so the order must follow the fields of DadosEmpresa.
  return domain::DadosEmpresa{r->str("nome"), r->str("cnpj"),     r->str("endereco"), r->str("cidade"),
                              r->str("uf"),   r->str("telefone"), r->str("email"),    r->str("logo_url")};
}

void save(Db& db, int64_t empresa, const domain::DadosEmpresa& d, const std::string& quando, const std::string& autor) {
  // One statement covers both the first save and later ones. The conflict branch overwrites every
  // field, so the caller must pass the complete record; an empty string replaces the stored value.
  db.exec(
      "INSERT INTO empresa_config (empresa_id, nome, cnpj, endereco, cidade, uf, telefone, email, logo_url, "
      "updated_at, updated_by) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (empresa_id) DO UPDATE SET "
      "nome = excluded.nome, cnpj = excluded.cnpj, endereco = excluded.endereco, cidade = excluded.cidade, "
      "uf = excluded.uf, telefone = excluded.telefone, email = excluded.email, logo_url = excluded.logo_url, "
      "updated_at = excluded.updated_at, updated_by = excluded.updated_by",
      {empresa, d.nome, d.cnpj, d.endereco, d.cidade, d.uf, d.telefone, d.email, d.logo_url, quando, autor});
}

}  // namespace tw::store::config_empresa
