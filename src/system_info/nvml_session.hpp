// One start of the NVIDIA management library. One thread at a time.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/shared_library.hpp"
#include "system_info/gpu_info.hpp"
#include "system_info/nvml_abi.hpp"

namespace kelu {

// One start of the NVIDIA management library: loaded, started and its devices listed by start(),
// shut down and unloaded when the session goes. A missing entry point behaves as a failed call
// of it. One thread at a time.
class NvmlSession {
 public:
  // nullptr when the library cannot be loaded, has no start entry point, or fails to start;
  // a loaded library is unloaded again.
  static std::unique_ptr<NvmlSession> start(const std::string& library);
  ~NvmlSession();
  NvmlSession(const NvmlSession&) = delete;
  NvmlSession& operator=(const NvmlSession&) = delete;

  // The library's devices in its order, with what their PCI records tell.
  const std::vector<LibraryDevice>& devices() const { return devices_; }
  // The handle of device `index` of devices(); nullopt when the library gave none.
  std::optional<nvml::Device> handle(std::size_t index) const;
  std::optional<nvml::Memory> memory(nvml::Device device) const;
  // The GPU's utilisation in per cent.
  std::optional<unsigned> gpu_utilization(nvml::Device device) const;

 private:
  explicit NvmlSession(std::unique_ptr<SharedLibrary> library);
  void list_devices();

  std::unique_ptr<SharedLibrary> library_;
  std::vector<LibraryDevice> devices_;
  std::vector<nvml::Device> handles_;  // nullptr where the library gave none
};

}  // namespace kelu
