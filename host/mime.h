#pragma once
#include <string_view>

namespace tw {

// Content type for a served path, chosen by its extension (case-insensitive).
std::string_view mime_for_path(std::string_view path) noexcept;

}  // namespace tw
