/*
 * Normalises a new company's code, checks its data and derives the administrator's e-mail. Checks
 * run in a fixed order and stop at the first failure.
 */
#include "domain/empresas.h"

#include <algorithm>
#include <cctype>

namespace tw::domain {

std::string company_code(const std::string& codigo) {
  std::string code = codigo;
  // toupper needs a value in the unsigned char range, hence the lambda's parameter type.
  std::transform(code.begin(), code.end(), code.begin(), [](unsigned char ch) { return char(std::toupper(ch)); });
  return code;
}

std::optional<Recusa> check_new_company(const NewCompany& c) {
  const std::string code = company_code(c.codigo);
  // all_of is true for an empty string, so emptiness needs its own test.
  if (code.empty() || code.size() > 30 || !std::all_of(code.begin(), code.end(), [](unsigned char ch) {
        return std::isalnum(ch) || ch == '_' || ch == '-';
      }))
    return Recusa{400, "Código da empresa inválido: use letras, números, '-' ou '_' (até 30)."};
  if (c.nome.empty()) return Recusa{400, "Nome da empresa é obrigatório."};
  if (c.admin_user.empty()) return Recusa{400, "Usuário administrador é obrigatório."};
  if (c.admin_password.size() < 6) return Recusa{400, "Senha do administrador deve ter no mínimo 6 caracteres."};
  return std::nullopt;
}

std::string admin_email(const std::string& code) {
  std::string lower = code;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
  // "LOJA-1" gives admin@loja-1.local.
  return "admin@" + lower + ".local";
}

}  // namespace tw::domain
