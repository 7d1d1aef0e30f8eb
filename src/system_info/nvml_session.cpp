// One start of the NVIDIA management library and its shutdown.
#include "system_info/nvml_session.hpp"

namespace kelu {

std::unique_ptr<NvmlSession> NvmlSession::start(const std::string& library) {
  auto loaded = SharedLibrary::open(library);
  if (!loaded) return nullptr;
  const auto init = loaded->function<nvml::InitFn>(nvml::kInit);
  if (init == nullptr || init() != 0) return nullptr;
  return std::unique_ptr<NvmlSession>(new NvmlSession(std::move(loaded)));
}

NvmlSession::NvmlSession(std::unique_ptr<SharedLibrary> library) : library_(std::move(library)) {}

NvmlSession::~NvmlSession() {
  if (const auto shutdown = library_->function<nvml::ShutdownFn>(nvml::kShutdown)) shutdown();
}

std::optional<nvml::Device> NvmlSession::device_on_bus(const std::string& pci_bus_id) const {
  const auto lookup = library_->function<nvml::DeviceByPciBusIdFn>(nvml::kDeviceByPciBusId);
  nvml::Device device = nullptr;
  if (pci_bus_id.empty() || lookup == nullptr || lookup(pci_bus_id.c_str(), &device) != 0) {
    return std::nullopt;
  }
  return device;
}

std::optional<nvml::Memory> NvmlSession::memory(nvml::Device device) const {
  const auto query = library_->function<nvml::MemoryInfoFn>(nvml::kMemoryInfo);
  nvml::Memory memory{};
  if (query == nullptr || query(device, &memory) != 0) return std::nullopt;
  return memory;
}

std::optional<unsigned> NvmlSession::gpu_utilization(nvml::Device device) const {
  const auto query = library_->function<nvml::UtilizationRatesFn>(nvml::kUtilizationRates);
  nvml::Utilization utilization{};
  if (query == nullptr || query(device, &utilization) != 0) return std::nullopt;
  return utilization.gpu;
}

}  // namespace kelu
