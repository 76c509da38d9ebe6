// tidewell: opens the one window and serves the embedded UI into it.
#include "app_config.h"
#include "asset_table.h"
#include "bridge.h"
#include "download_name.h"
#include "platform/shell.h"
#include "serving.h"
#include "url_policy.h"
#include "window_icon.h"

int main(int argc, char** argv) {
  using namespace tidewell;
  const assets::Table& table = tidewell_embedded_assets();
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
      .entry_url = config::kEntryUrl,
  };
  const platform::HostServices services{
      .serve = [&table](std::string_view path) { return serve(table, path); },
      .invoke = bridge::invoke,
      .may_open_externally = may_open_externally,
      .download_name = download_base_name,
  };
  return platform::run(argc, argv, win, services);
}
