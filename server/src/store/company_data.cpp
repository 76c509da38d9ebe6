/*
 * Stores settings and counters per company and looks up companies by code. Both kinds of row are
 * created on first use through ON CONFLICT, so no setup step is needed. A counter row holds the
 * last number handed out: next_counter raises it inside the caller's transaction, while
 * peek_counter only reads it and adds one.
 */
#include "store/company_data.h"

#include <algorithm>
#include <stdexcept>

#include "domain/clock.h"

namespace tw::store {

std::optional<std::string> get_setting(Db& db, int64_t empresa_id, std::string_view key) {
  auto row =
      db.one("SELECT valor FROM empresa_settings WHERE empresa_id = ? AND chave = ?", {empresa_id, std::string(key)});
  if (!row) return std::nullopt;
  return row->str("valor");
}

void set_setting(Db& db, int64_t empresa_id, std::string_view key, std::string_view value) {
  db.exec(
      "INSERT INTO empresa_settings (empresa_id, chave, valor, updated_at) VALUES (?, ?, ?, ?) "
      "ON CONFLICT (empresa_id, chave) DO UPDATE SET valor = excluded.valor, updated_at = excluded.updated_at",
      {empresa_id, std::string(key), std::string(value), domain::now_iso()});
}

int64_t next_counter(Db& db, int64_t empresa_id, std::string_view name) {
  if (!db.in_transaction()) throw std::logic_error("next_counter fora de transação");
  // Starting at 0 makes the first UPDATE return 1; DO NOTHING keeps an existing count.
  db.exec("INSERT INTO contadores (empresa_id, nome, valor) VALUES (?, ?, 0) ON CONFLICT (empresa_id, nome) DO NOTHING",
          {empresa_id, std::string(name)});
  auto row = db.one("UPDATE contadores SET valor = valor + 1 WHERE empresa_id = ? AND nome = ? RETURNING valor",
                    {empresa_id, std::string(name)});
  return row ? row->i64("valor") : 1;
}

int64_t peek_counter(Db& db, int64_t empresa_id, std::string_view name) {
  return db.scalar_i64("SELECT valor FROM contadores WHERE empresa_id = ? AND nome = ?",
                       {empresa_id, std::string(name)}) +
         1;
}

std::optional<int64_t> find_company(Db& db, std::string_view codigo) {
  std::string up(codigo);
  // Stored codes must be upper case for this to match: "loja1" looks for "LOJA1". The unsigned
  // char parameter matters because toupper is undefined for negative values.
  std::transform(up.begin(), up.end(), up.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  auto row = db.one("SELECT id FROM empresas WHERE codigo = ?", {up});
  if (!row) return std::nullopt;
  return row->i64("id");
}

}  // namespace tw::store
