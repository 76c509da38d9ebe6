#pragma once
// Native commands callable from the page. Arguments and results travel as JSON text so the
// platform layer only moves strings between the web view and this code.
#include <string>
#include <string_view>

namespace tw::bridge {

struct Result {
  bool ok;
  std::string payload;  // JSON value when ok, error message otherwise
};

Result invoke(std::string_view command, std::string_view args_json);

// The script injected into every page: window.__TIDEWELL__.invoke(cmd, args) -> Promise.
extern const char* const kPageScript;
inline constexpr const char* kHandlerName = "tidewell";

}  // namespace tw::bridge
