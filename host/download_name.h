#pragma once
#include <string>
#include <string_view>

namespace tw {

// The name the page suggested, cut to its last path component so no folder can come from it.
std::string download_base_name(std::string_view suggested);

}  // namespace tw
