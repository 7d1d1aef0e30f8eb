/*
 * Tests the choice between painting on the CPU and on the GPU, made from environment variables and
 * the list of graphics devices. The environment is a lookup function over a map, so the real one
 * is neither read nor changed. Together the tests fix the precedence: WebKit's drawing variables,
 * then Mesa's software switch, then the devices.
 */
#include "start/drawing_mode.hpp"

#include <gtest/gtest.h>

#include <map>

namespace kelu {
namespace {

using Devices = std::optional<std::vector<std::string>>;

// The lambda owns the map. An unset name gives nullopt and an empty value gives "", a difference
// the last test relies on.
EnvironmentLookup environment_of(std::map<std::string, std::string, std::less<>> values) {
  return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
    const auto it = values.find(name);
    return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
}

// Each string is one device's list of names separated by spaces, and the software mark has to
// match a whole name.
const std::string software = "EGL_MESA_device_software EGL_EXT_device_drm_render_node";
const std::string hardware = "EGL_EXT_device_drm EGL_EXT_device_drm_render_node";

TEST(DrawingModeTest, PaintsOnTheCpuOnlyWhereGlIsSoftware) {
  const struct {
    const char* name;
    Devices devices;
    bool cpu;
  } cases[] = {
      {"only a software rasterizer", std::vector{software}, true},
      {"no graphics device", std::vector<std::string>{}, true},
      {"a hardware device beside the software one", std::vector{software, hardware}, false},
      {"a hardware device", std::vector{hardware}, false},
      {"a name that only begins like the software mark",
       std::vector<std::string>{"EGL_MESA_device_software_x"}, false},
      {"devices that cannot be listed", std::nullopt, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(paints_on_cpu(environment_of({}), c.devices), c.cpu) << c.name;
  }
}

TEST(DrawingModeTest, MesaSoftwareSwitchCountsAsSoftwareGl) {
  for (const auto& [value, cpu] : std::vector<std::pair<std::string, bool>>{
           {"1", true}, {"true", true}, {"0", false}, {"", false}}) {
    // With a hardware device listed, only the variable can lead to CPU painting.
    EXPECT_EQ(paints_on_cpu(environment_of({{std::string(mesa_software_variable), value}}),
                            std::vector{hardware}),
              cpu)
        << mesa_software_variable << "=" << value;
  }
}

TEST(DrawingModeTest, TheUsersWebKitDrawingVariablesWin) {
  for (const auto name : webkit_drawing_variables) {
    for (const char* value : {"0", "1", ""}) {
      // The device and Mesa's switch both call for the CPU here, so false shows that a WebKit
      // variable wins by being set, even when empty.
      EXPECT_FALSE(paints_on_cpu(
          environment_of({{std::string(name), value}, {std::string(mesa_software_variable), "1"}}),
          std::vector{software}))
          << name << "=" << value;
    }
  }
}

}  // namespace
}  // namespace kelu
