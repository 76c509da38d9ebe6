#pragma once
#include <string_view>

namespace tw {

// Only mailto:, tel:, http:// and https:// addresses leave the program, and only well formed ones.
bool may_open_externally(std::string_view url) noexcept;

}  // namespace tw
