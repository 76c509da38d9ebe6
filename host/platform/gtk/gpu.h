#pragma once
// How the GTK port has WebKit paint: with the GPU when the machine has one, else on the CPU.
#include <string>

namespace tw::platform::gtk {

// Whether the machine has a GPU the web view could draw with: a DRM render node (renderD*) in
// `dri_dir` (normally /dev/dri). Without one, GL is emulated on the CPU, and WebKit's composited
// mode then costs far more than painting the page straight on the CPU (the first frame of the
// login page takes about 0.9 s instead of 40 ms, and each web process carries a GL context).
bool has_gpu_render_node(const std::string& dri_dir);

}  // namespace tw::platform::gtk
