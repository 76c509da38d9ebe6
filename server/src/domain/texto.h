// Text rules shared by every resource: blanks at the ends, the e-mail shape.
#pragma once

#include <string>
#include <string_view>

namespace tw::domain {

// Without spaces, tabs and line breaks at either end.
std::string trim(std::string_view s);

// Something, one "@", something holding a dot with text after it; no blanks; at most 254 bytes.
bool valid_email(std::string_view email);

}  // namespace tw::domain
