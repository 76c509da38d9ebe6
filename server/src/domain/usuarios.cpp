/*
 * Turns a login into its lookup key and refuses passwords outside the length bounds; a nullopt
 * from the check means the password is accepted.
 */
#include "domain/usuarios.h"

#include <algorithm>
#include <cctype>

namespace tw::domain {

std::string username_key(const std::string& username) {
  std::string s = username;
  // Taking unsigned char keeps bytes above 127 from reaching tolower as negative values.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

std::optional<Recusa> checar_senha(const std::string& senha) {
  if (senha.size() < 6) return Recusa{400, "Senha deve ter no mínimo 6 caracteres."};
  if (senha.size() > 200) return Recusa{400, "Senha muito longa (máximo de 200 caracteres)."};
  return std::nullopt;
}

}  // namespace tw::domain
