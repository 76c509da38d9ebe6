#include "url_policy.h"

namespace tw {
namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool may_open_externally(std::string_view url) noexcept {
  // No trimming: a browser would strip leading blanks and control bytes, so a URL carrying them is
  // refused instead of guessed at.
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 || !is_alpha(url[0])) return false;
  std::string_view raw_scheme = url.substr(0, colon);
  char scheme[8] = {};
  if (raw_scheme.size() >= sizeof scheme) return false;
  for (std::size_t i = 0; i < raw_scheme.size(); ++i) scheme[i] = lower(raw_scheme[i]);
  const std::string_view s(scheme, raw_scheme.size());
  const std::string_view rest = url.substr(colon + 1);
  if (s == "mailto" || s == "tel") return !rest.empty();
  if (s == "http" || s == "https") {
    if (rest.size() < 3 || rest[0] != '/' || rest[1] != '/') return false;
    const char first = rest[2];
    return first != '/' && first != '?' && first != '#' && first != '@';
  }
  return false;
}

}  // namespace tw
