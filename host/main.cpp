// tidewell: opens the one window and serves the embedded UI into it.
#include "app_config.h"
#include "asset_table.h"
#include "bridge.h"
#include "download_name.h"
#include "platform/shell.h"
#include "serving.h"
#include "url_policy.h"
#include "window_icon.h"

#include <string>
#include <string_view>

#ifdef TIDEWELL_HOSTTEST
#include <cstdlib>

// The host test build only: the window test starts its report server on a port of its choosing
// and hands it to the test page in the query (digits only, anything else is ignored).
static std::string hosttest_entry_url() {
  std::string url = tw::config::kEntryUrl;
  const char* port = std::getenv("TIDEWELL_CHECK_PORT");
  if (port && *port && std::string_view(port).find_first_not_of("0123456789") == std::string_view::npos)
    url += std::string("?report=") + port;
  return url;
}
#endif

int main(int argc, char** argv) {
  using namespace tw;
  const assets::Table& table = tidewell_embedded_assets();
#ifdef TIDEWELL_HOSTTEST
  const std::string entry_url = hosttest_entry_url();
#else
  const std::string entry_url = config::kEntryUrl;
#endif
  const platform::WindowSettings win{
      .app_id = config::kIdentifier,
      .label = config::kWindowLabel,
      .title = config::kWindowTitle,
      .width = config::kInitialWidth,
      .height = config::kInitialHeight,
      .min_width = config::kMinWidth,
      .min_height = config::kMinHeight,
      .icon_rgba = kWindowIcon,
      .icon_size = kWindowIconSize,
      .scheme = config::kScheme,
      .entry_url = entry_url.c_str(),
  };
  const platform::HostServices services{
      .serve = [&table](std::string_view path) { return serve(table, path); },
      .invoke = bridge::invoke,
      .may_open_externally = may_open_externally,
      .download_name = download_base_name,
  };
  return platform::run(argc, argv, win, services);
}
