/*
 * Checks a company's record field by field and returns the first rule broken, or nullopt when none
 * is. Only the name is mandatory; the other checks are skipped for empty fields.
 */
#include "domain/config_empresa.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "domain/texto.h"

namespace tw::domain {

namespace {
// Counting digits lets masked numbers pass unchanged: "(11) 98765-4321" counts as 11.
size_t count_digits(const std::string& s) {
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](unsigned char ch) { return std::isdigit(ch); }));
}
}  // namespace

std::optional<Recusa> checar_empresa(const DadosEmpresa& d, const std::string& email_digitado) {
  if (d.nome.empty()) return Recusa{400, "Nome da empresa é obrigatório"};
  if (!d.cnpj.empty() && count_digits(d.cnpj) != 14) return Recusa{400, "CNPJ deve ter 14 dígitos"};
  // Tests the typed text rather than d.email, so surrounding blanks are still visible to the
  // check.
  if (!email_digitado.empty() && !valid_email(email_digitado)) return Recusa{400, "Email inválido"};
  if (!d.telefone.empty() && count_digits(d.telefone) < 10)
    return Recusa{400, "Telefone deve ter pelo menos 10 dígitos"};
  static const std::array<const char*, 27> ufs = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO",
                                                  "MA", "MG", "MS", "MT", "PA", "PB", "PE", "PI", "PR",
                                                  "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};
  // The comparison is exact, so a lower-case "sp" is refused.
  if (!d.uf.empty() && std::find(ufs.begin(), ufs.end(), d.uf) == ufs.end()) return Recusa{400, "UF inválida."};
  // rfind with position 0 can match only at the start, making it a prefix test.
  if (!d.logo_url.empty() && d.logo_url.rfind("http://", 0) != 0 && d.logo_url.rfind("https://", 0) != 0)
    return Recusa{400, "URL do Logo deve começar com http:// ou https://."};
  return std::nullopt;
}

}  // namespace tw::domain
