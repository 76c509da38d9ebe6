#pragma once
#include <string>
#include <string_view>

#include "asset_table.h"

namespace tw {

struct Response {
  int status;  // 200, 404 (also for a missing file with an extension), or 500 for a damaged entry
  std::string mime;
  std::string body;
};

// Answers a request for the path part of a tidewell:// URL (still percent-encoded).
Response serve(const assets::Table& table, std::string_view raw_path);

// "%2F" style escapes decoded; query and fragment dropped; "" becomes "/".
std::string request_path(std::string_view raw_path);

}  // namespace tw
