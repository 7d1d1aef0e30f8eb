// One start of the NVIDIA management library. One thread at a time.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/shared_library.hpp"
#include "system_info/nvml_abi.hpp"

namespace kelu {

// One start of the NVIDIA management library: loaded and started by start(), shut down and
// unloaded when the session goes. A missing entry point behaves as a failed call of it. One
// thread at a time.
class NvmlSession {
 public:
  // nullptr when the library cannot be loaded, has no start entry point, or fails to start;
  // a loaded library is unloaded again.
  static std::unique_ptr<NvmlSession> start(const std::string& library);
  ~NvmlSession();
  NvmlSession(const NvmlSession&) = delete;
  NvmlSession& operator=(const NvmlSession&) = delete;

  // The device on the PCI bus `pci_bus_id` ("domain:bus:device.function", hexadecimal).
  std::optional<nvml::Device> device_on_bus(const std::string& pci_bus_id) const;
  std::optional<nvml::Memory> memory(nvml::Device device) const;
  // The GPU's utilisation in per cent.
  std::optional<unsigned> gpu_utilization(nvml::Device device) const;

 private:
  explicit NvmlSession(std::unique_ptr<SharedLibrary> library);

  std::unique_ptr<SharedLibrary> library_;
};

}  // namespace kelu
