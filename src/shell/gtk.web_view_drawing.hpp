// How a web view draws, as the process chose at its start: a web process that paints on the CPU
// draws without accelerated compositing, whose layers would otherwise be composited for every
// frame by a software GL rasterizer.
//
// Thread contract: main thread only.

#pragma once

#include <webkit2/webkit2.h>

namespace kelu {

// Sets `view`'s compositing (and with it whether the view plays media) to fit the drawing
// choice; WebKit's own policy stays when the web process does not paint on the CPU.
void apply_drawing_mode(WebKitWebView* view, bool cpu_painting);

}  // namespace kelu
