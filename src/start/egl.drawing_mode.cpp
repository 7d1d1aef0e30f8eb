// The graphics devices as EGL lists them, and the process's choice of drawing. EGL is loaded for
// the look-up only, so a machine without it starts all the same.

#include <dlfcn.h>
#include <stdlib.h>

#define EGL_EGL_PROTOTYPES 0
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "start/drawing_mode.hpp"

namespace kelu {

std::optional<std::vector<std::string>> egl_device_extensions() {
  void* library = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return std::nullopt;
  std::optional<std::vector<std::string>> lists;
  const auto lookup =
      reinterpret_cast<PFNEGLGETPROCADDRESSPROC>(dlsym(library, "eglGetProcAddress"));
  const auto query_devices =
      lookup ? reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(lookup("eglQueryDevicesEXT")) : nullptr;
  const auto device_string =
      lookup ? reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(lookup("eglQueryDeviceStringEXT"))
             : nullptr;
  EGLint count = 0;
  if (query_devices && device_string && query_devices(0, nullptr, &count) && count >= 0) {
    std::vector<EGLDeviceEXT> devices(static_cast<std::size_t>(count));
    if (query_devices(count, devices.data(), &count)) {
      lists.emplace();
      for (EGLint i = 0; i < count; ++i) {
        const char* extensions =
            device_string(devices[static_cast<std::size_t>(i)], EGL_EXTENSIONS);
        lists->push_back(extensions ? extensions : "");
      }
    }
  }
  dlclose(library);
  return lists;
}

bool choose_drawing_mode() {
  const EnvironmentLookup environment = [](std::string_view name) -> std::optional<std::string> {
    const char* value = getenv(std::string(name).c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  return paints_on_cpu(environment, egl_device_extensions());
}

}  // namespace kelu
