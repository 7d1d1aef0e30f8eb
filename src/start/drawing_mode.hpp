// How the page's web process draws: the program chooses by itself where the machine has no
// hardware GL (no accelerated compositing, whose frames would go through the software
// rasterizer; the page is then painted on the CPU), and a user's own WebKit drawing variables
// win over its choice. The choice stays inside the program: it sets no variable, so neither
// its web processes nor the programs it starts see one that the user did not set.
//
// Thread contract: any thread.

#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelu {

// WebKit's environment variables that choose how its web process draws and composites.
inline constexpr std::array<std::string_view, 5> webkit_drawing_variables = {
    "WEBKIT_SKIA_ENABLE_CPU_RENDERING", "WEBKIT_DISABLE_COMPOSITING_MODE",
    "WEBKIT_FORCE_COMPOSITING_MODE", "WEBKIT_DISABLE_DMABUF_RENDERER",
    "WEBKIT_SKIA_GPU_PAINTING_THREADS"};

// Mesa's switch to software GL.
inline constexpr std::string_view mesa_software_variable = "LIBGL_ALWAYS_SOFTWARE";

// Looks up an environment variable.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view)>;

// Whether the web process must paint on the CPU: the user set none of WebKit's drawing
// variables, and GL can only be had from a software rasterizer. `devices` holds the extension
// list of each graphics device that EGL lists (a software one names "EGL_MESA_device_software"),
// or nothing when they cannot be listed, which leaves WebKit to its own choice. Mesa's
// switch (mesa_software_variable set, and neither empty nor "0") counts as software GL. Pure.
bool paints_on_cpu(const EnvironmentLookup& environment,
                   const std::optional<std::vector<std::string>>& devices);

// The extension lists of the graphics devices that EGL lists, or nothing when EGL cannot list
// them (no EGL library, no device enumeration). Loads EGL for the call only. Any thread.
std::optional<std::vector<std::string>> egl_device_extensions();

// Whether paints_on_cpu() holds for this process's environment and EGL's devices: the web views
// then draw without accelerated compositing (apply_drawing_mode()). Any thread.
bool choose_drawing_mode();

}  // namespace kelu
