/*
 * Scans a directory with error codes instead of exceptions, so one that is missing or unreadable
 * counts as no match.
 */
#include "gpu.h"

#include <filesystem>
#include <system_error>

namespace tw::platform::gtk {

bool has_gpu_render_node(const std::string& dri_dir) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dri_dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().starts_with("renderD")) return true;
  return false;
}

}  // namespace tw::platform::gtk
