// Rules of user records: the login key and the password's bounds.
#pragma once

#include <optional>
#include <string>

#include "domain/recusa.h"

namespace tw::domain {

// Logins compare without case: "Maria" and "maria" are the same user.
std::string username_key(const std::string& username);

// A password between 6 and 200 bytes, taken exactly as typed.
std::optional<Recusa> checar_senha(const std::string& senha);

}  // namespace tw::domain
