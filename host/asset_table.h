#pragma once
// Read-only table of the UI files carried inside the executable (Brotli-compressed),
// addressed through a minimal perfect hash built at compile time by tools/asset_packer.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tw::assets {

struct Entry {
  std::string_view path;  // begins with "/"
  std::string_view mime;
  const unsigned char* data;  // Brotli stream
  std::size_t size;
  std::size_t original_size;
};

class Table {
public:
  constexpr Table(std::span<const Entry> slots, std::span<const std::uint32_t> displacement) noexcept
      : slots_(slots), displacement_(displacement) {}

  // Exact path match: one hash, one displacement, one comparison.
  const Entry* find(std::string_view path) const noexcept;
  std::span<const Entry> entries() const noexcept { return slots_; }

private:
  std::span<const Entry> slots_;
  std::span<const std::uint32_t> displacement_;
};

// P, then P.html, then P/index.html, then the entry page; nullptr when none exists. A path whose
// last segment has an extension ("/assets/x.js") names a file: only P itself, never a fallback.
const Entry* resolve(const Table& table, std::string_view path);

// The decompressed bytes, or nothing when the stream is damaged or has the wrong length.
std::optional<std::string> decode(const Entry& entry);

}  // namespace tw::assets

// Each executable links exactly one generated table.
const tw::assets::Table& tidewell_embedded_assets() noexcept;
