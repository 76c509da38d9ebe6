#pragma once
// The web view's rendering settings, shared by the host and the bare window of the host benchmark
// so that both paint the same way on the same machine.
#include <webkit2/webkit2.h>

#include "gpu.h"

namespace tw::platform::gtk {

// With a GPU, WebKit's own default is kept; without one, the page is painted on the CPU without
// accelerated compositing.
inline void configure_rendering(WebKitSettings* settings, const char* dri_dir = "/dev/dri") {
  if (!has_gpu_render_node(dri_dir))
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace tw::platform::gtk
