// The GTK port's GPU check, which needs no display: only the render-node probe.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/gtk/gpu.h"

using tw::platform::gtk::has_gpu_render_node;

TEST(GtkRendering, GpuOnlyWithARenderNode) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("tidewell-dri-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "by-path");
  EXPECT_FALSE(has_gpu_render_node((root / "missing").string()));
  EXPECT_FALSE(has_gpu_render_node(root.string()));  // empty, or only a display node
  std::ofstream(root / "card0").put('\0');
  EXPECT_FALSE(has_gpu_render_node(root.string()));
  std::ofstream(root / "renderD128").put('\0');
  EXPECT_TRUE(has_gpu_render_node(root.string()));
  fs::remove_all(root);
}
