/*
 * Cuts a served path down to its last segment, takes what follows that segment's last dot, and
 * scans a small fixed table for it, falling back to a generic binary type.
 */
#include "mime.h"

#include <array>
#include <utility>

namespace tw {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 20> kTypes{{
    {"html", "text/html; charset=utf-8"},
    {"htm", "text/html; charset=utf-8"},
    {"js", "text/javascript; charset=utf-8"},
    {"mjs", "text/javascript; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"webmanifest", "application/manifest+json"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"svg", "image/svg+xml"},
    {"ico", "image/x-icon"},
    {"webp", "image/webp"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},
    {"txt", "text/plain; charset=utf-8"},
    {"wasm", "application/wasm"},
}};

// Folds only `a` to lower case, and only ASCII, so `b` must already be lower case, as the keys of
// kTypes are; a key with a capital would never match.
bool iequals(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (x != b[i]) return false;
  }
  return true;
}

}  // namespace

std::string_view mime_for_path(std::string_view path) noexcept {
  // Cutting at the slash first keeps dots in folders out: "/v1.2/App.JS" yields "JS", while
  // "/v1.2/readme" and "file." have no extension and fall back.
  const auto slash = path.rfind('/');
  const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot != std::string_view::npos && dot + 1 < name.size()) {
    const auto ext = name.substr(dot + 1);
    for (const auto& [e, type] : kTypes)
      if (iequals(ext, e)) return type;
  }
  return "application/octet-stream";
}

}  // namespace tw
