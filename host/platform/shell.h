#pragma once
// The seam between the host's own logic and the window toolkit. Everything a platform port needs
// to provide is this one call; everything it may ask of the program is in HostServices.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "../bridge.h"
#include "../serving.h"

namespace tw::platform {

struct WindowSettings {
  const char* app_id;
  const char* label;
  const char* title;
  int width, height;
  int min_width, min_height;
  std::span<const std::uint8_t> icon_rgba;  // square, icon_size x icon_size
  int icon_size;
  const char* scheme;     // custom scheme the page is served on
  const char* entry_url;  // first page loaded
};

struct HostServices {
  std::function<Response(std::string_view path)> serve;
  // A message from the page: answered at once, or work for the platform (print, list printers)
  // whose outcome `printed` / `printers` turn into the answer.
  std::function<bridge::Dispatch(std::string_view command, std::string_view args_json)> invoke;
  std::function<bridge::Result(const bridge::PrintJob&, const bridge::PrintOutcome&)> printed;
  std::function<bridge::Result(const std::vector<bridge::PrinterInfo>&)> printers;
  // The script run before the page's own, at every load (it carries the settings the page reads).
  std::function<std::string()> page_script;
  std::function<bool(std::string_view url)> may_open_externally;
  std::function<std::string(std::string_view suggested)> download_name;
};

// Opens the one window and runs the event loop until it closes. Returns the process exit code;
// failure to create the web view ends the process with a fatal error instead. How the page is
// painted (with the GPU or on the CPU) is the port's own decision, from what the machine offers.
int run(int argc, char** argv, const WindowSettings& win, const HostServices& services);

// The user's folder for program settings (XDG_CONFIG_HOME on Linux, %APPDATA% on Windows).
std::string user_config_dir();

}  // namespace tw::platform
