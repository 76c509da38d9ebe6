#include "serving.h"

namespace tw {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string request_path(std::string_view raw) {
  raw = raw.substr(0, raw.find_first_of("?#"));
  std::string out;
  out.reserve(raw.size() + 1);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '%' && i + 2 < raw.size()) {
      const int hi = hex_value(raw[i + 1]), lo = hex_value(raw[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += raw[i];
  }
  if (out.empty() || out.front() != '/') out.insert(out.begin(), '/');
  return out;
}

Response serve(const assets::Table& table, std::string_view raw_path) {
  const assets::Entry* e = assets::resolve(table, request_path(raw_path));
  if (!e) return {404, "text/plain; charset=utf-8", "not found"};
  auto bytes = assets::decode(*e);
  if (!bytes) return {500, "text/plain; charset=utf-8", "damaged asset"};
  return {200, std::string(e->mime), std::move(*bytes)};
}

}  // namespace tw
