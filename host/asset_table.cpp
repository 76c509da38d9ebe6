#include "asset_table.h"

#include <brotli/decode.h>

#include "asset_hash.h"

namespace tw::assets {

const Entry* Table::find(std::string_view path) const noexcept {
  if (slots_.empty() || displacement_.empty()) return nullptr;
  const auto bucket = hash_path(path, 0) % displacement_.size();
  const auto slot = hash_path(path, displacement_[bucket]) % slots_.size();
  const Entry& e = slots_[slot];
  return e.path == path ? &e : nullptr;
}

namespace {

// A request for a file (its last segment has an extension: a script, a style sheet, an image)
// rather than a page of the app. "/.hidden" has no extension.
bool names_a_file(std::string_view path) {
  const std::string_view last = path.substr(path.rfind('/') + 1);
  const auto dot = last.rfind('.');
  return dot != std::string_view::npos && dot > 0;
}

}  // namespace

const Entry* resolve(const Table& table, std::string_view path) {
  if (const Entry* e = table.find(path)) return e;
  // A missing file stays missing: answering a script or a style sheet with the entry page would
  // hand the page HTML under the wrong type instead of a plain load error.
  if (names_a_file(path)) return nullptr;
  std::string p(path);
  if (const Entry* e = table.find(p + ".html")) return e;
  if (!p.empty() && p.back() == '/') p.pop_back();
  if (const Entry* e = table.find(p + "/index.html")) return e;
  return table.find("/index.html");
}

std::optional<std::string> decode(const Entry& entry) {
  std::string out(entry.original_size, '\0');
  std::size_t decoded = out.size();
  const auto rc =
      BrotliDecoderDecompress(entry.size, entry.data, &decoded, reinterpret_cast<std::uint8_t*>(out.data()));
  if (rc != BROTLI_DECODER_RESULT_SUCCESS || decoded != entry.original_size) return std::nullopt;
  return out;
}

}  // namespace tw::assets
