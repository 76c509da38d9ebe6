// /api/Config/v1/empresa: the caller's company record.
#include <algorithm>
#include <array>

#include "domain/clock.h"
#include "http/api.h"

using namespace tw::http;

namespace {

size_t count_digits(const std::string& s) {
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](unsigned char ch) { return std::isdigit(ch); }));
}

json record_json(const tw::store::Row& r) {
  return json{{"id", r.i64("empresa_id")},   {"nome", r.str("nome")},         {"cnpj", r.str("cnpj")},
              {"endereco", r.str("endereco")}, {"cidade", r.str("cidade")},   {"uf", r.str("uf")},
              {"telefone", r.str("telefone")}, {"email", r.str("email")},     {"logoUrl", r.str("logo_url")}};
}

void get_empresa(Ctx& c) {
  auto row = c.db().one("SELECT * FROM empresa_config WHERE empresa_id = ?", {c.empresa_id});
  if (!row) {
    c.ok(json{{"id", 0}, {"nome", ""}, {"cnpj", ""}, {"endereco", ""}, {"cidade", ""}, {"uf", ""},
              {"telefone", ""}, {"email", ""}, {"logoUrl", ""}});
    return;
  }
  c.ok(record_json(*row));
}

void put_empresa(Ctx& c) {
  json body = c.body_object();
  Body b(body);
  std::string nome = b.opt_text("nome", "Nome da Empresa", 200).value_or("");
  if (nome.empty()) bad_request("Nome da empresa é obrigatório");
  std::string cnpj = b.opt_text("cnpj", "CNPJ", 18).value_or("");
  if (!cnpj.empty() && count_digits(cnpj) != 14) bad_request("CNPJ deve ter 14 dígitos");
  std::string email = b.opt_text("email", "Email", 254).value_or("");
  // Checked as typed: a blank around the address is a typing error, not something to trim away.
  if (body.contains("email") && body["email"].is_string() && !body["email"].get<std::string>().empty() &&
      !valid_email(body["email"].get<std::string>()))
    bad_request("Email inválido");
  std::string telefone = b.opt_text("telefone", "Telefone", 20).value_or("");
  if (!telefone.empty() && count_digits(telefone) < 10) bad_request("Telefone deve ter pelo menos 10 dígitos");
  std::string uf = b.opt_text("uf", "UF", 2).value_or("");
  static const std::array<const char*, 27> ufs = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO",
                                                  "MA", "MG", "MS", "MT", "PA", "PB", "PE", "PI", "PR",
                                                  "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};
  if (!uf.empty() && std::find(ufs.begin(), ufs.end(), uf) == ufs.end()) bad_request("UF inválida.");
  std::string endereco = b.opt_text("endereco", "Endereço", 300).value_or("");
  std::string cidade = b.opt_text("cidade", "Cidade", 120).value_or("");
  std::string logo = b.opt_text("logoUrl", "URL do Logo", 1000).value_or("");
  if (!logo.empty() && logo.rfind("http://", 0) != 0 && logo.rfind("https://", 0) != 0)
    bad_request("URL do Logo deve começar com http:// ou https://.");

  c.db().exec(
      "INSERT INTO empresa_config (empresa_id, nome, cnpj, endereco, cidade, uf, telefone, email, logo_url, "
      "updated_at, updated_by) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (empresa_id) DO UPDATE SET "
      "nome = excluded.nome, cnpj = excluded.cnpj, endereco = excluded.endereco, cidade = excluded.cidade, "
      "uf = excluded.uf, telefone = excluded.telefone, email = excluded.email, logo_url = excluded.logo_url, "
      "updated_at = excluded.updated_at, updated_by = excluded.updated_by",
      {c.empresa_id, nome, cnpj, endereco, cidade, uf, telefone, email, logo, tw::domain::now_iso(), c.username});
  c.message("Configurações atualizadas com sucesso");
}

}  // namespace

static Routes routes{{
    {"GET", "/api/Config/v1/empresa", get_empresa},
    {"PUT", "/api/Config/v1/empresa", put_empresa},
}};
