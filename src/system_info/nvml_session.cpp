// One start of the NVIDIA management library, its devices and their PCI records, its shutdown.
#include "system_info/nvml_session.hpp"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace kelu {
namespace {

// More devices than any machine holds: a count beyond it is not believed.
constexpr unsigned kMostDevices = 64;

LibraryDevice library_device(const nvml::PciInfo& pci) {
  const char* end = std::find(std::begin(pci.bus_id), std::end(pci.bus_id), '\0');
  const std::string_view bus_id(pci.bus_id, static_cast<std::size_t>(end - pci.bus_id));
  return LibraryDevice{
      parse_pci_location(bus_id),
      PciIds{static_cast<std::uint16_t>(pci.pci_device_id & 0xffff),
             static_cast<std::uint16_t>(pci.pci_device_id >> 16), pci.pci_subsystem_id}};
}

}  // namespace

std::unique_ptr<NvmlSession> NvmlSession::start(const std::string& library) {
  auto loaded = SharedLibrary::open(library);
  if (!loaded) return nullptr;
  const auto init = loaded->function<nvml::InitFn>(nvml::kInit);
  if (init == nullptr || init() != 0) return nullptr;
  std::unique_ptr<NvmlSession> session(new NvmlSession(std::move(loaded)));
  session->list_devices();
  return session;
}

NvmlSession::NvmlSession(std::unique_ptr<SharedLibrary> library) : library_(std::move(library)) {}

NvmlSession::~NvmlSession() {
  if (const auto shutdown = library_->function<nvml::ShutdownFn>(nvml::kShutdown)) shutdown();
}

void NvmlSession::list_devices() {
  const auto count_of = library_->function<nvml::DeviceCountFn>(nvml::kDeviceCount);
  const auto by_index = library_->function<nvml::DeviceByIndexFn>(nvml::kDeviceByIndex);
  const auto pci_info = library_->function<nvml::PciInfoFn>(nvml::kPciInfo);
  unsigned count = 0;
  if (count_of == nullptr || count_of(&count) != 0) return;
  for (unsigned index = 0; index < std::min(count, kMostDevices); ++index) {
    nvml::Device device = nullptr;
    if (by_index == nullptr || by_index(index, &device) != 0) device = nullptr;
    nvml::PciInfo pci{};
    const bool has_record = device != nullptr && pci_info != nullptr && pci_info(device, &pci) == 0;
    devices_.push_back(has_record ? library_device(pci) : LibraryDevice{});
    handles_.push_back(device);
  }
}

std::optional<nvml::Device> NvmlSession::handle(std::size_t index) const {
  if (index >= handles_.size() || handles_[index] == nullptr) return std::nullopt;
  return handles_[index];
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
