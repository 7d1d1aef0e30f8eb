// The GPU list: the platform's adapters with the NVIDIA management library's figures.
#include "system_info/gpu_info.hpp"

#include <algorithm>

#include "platform/nvidia_gpu_flag.hpp"
#include "system_info/nvml_session.hpp"

namespace kelu {
namespace {

bool is_nvidia_adapter(const GraphicsAdapter& adapter) {
  return (adapter.pci_ids && adapter.pci_ids->vendor == kNvidiaVendorId) ||
         adapter.name.find("NVIDIA") != std::string::npos;
}

}  // namespace

std::optional<std::size_t> library_device_of(const std::vector<GraphicsAdapter>& adapters,
                                             std::size_t index,
                                             const std::vector<LibraryDevice>& devices) {
  const auto tells = [&](auto member) {
    return std::any_of(devices.begin(), devices.end(),
                       [&](const LibraryDevice& device) { return (device.*member).has_value(); });
  };
  const bool library_tells_places = tells(&LibraryDevice::pci_location);
  const auto by_place = [&](const GraphicsAdapter& adapter) {
    return adapter.pci_location && library_tells_places;
  };
  const GraphicsAdapter& adapter = adapters[index];

  if (by_place(adapter)) {
    for (std::size_t i = 0; i < devices.size(); ++i) {
      if (devices[i].pci_location &&
          same_pci_location(*devices[i].pci_location, *adapter.pci_location)) {
        return i;
      }
    }
    return std::nullopt;
  }
  if (adapter.pci_ids && tells(&LibraryDevice::pci_ids)) {
    // Identical cards: the n-th such adapter is the library's n-th device with those ids.
    const auto same_ids = [&](const GraphicsAdapter& other) {
      return !by_place(other) && other.pci_ids == adapter.pci_ids;
    };
    auto rank = std::count_if(adapters.begin(),
                              adapters.begin() + static_cast<std::ptrdiff_t>(index), same_ids);
    for (std::size_t i = 0; i < devices.size(); ++i) {
      if (devices[i].pci_ids == adapter.pci_ids && rank-- == 0) return i;
    }
    return std::nullopt;
  }
  if (index < devices.size()) return index;
  return std::nullopt;
}

std::vector<GpuInfo> list_gpus(const std::vector<GraphicsAdapter>& adapters,
                               const std::string& nvml_library) {
  std::vector<GpuInfo> gpus;
  bool matched = false;
  bool nvidia_found = false;
  for (std::size_t index = 0; index < adapters.size(); ++index) {
    const GraphicsAdapter& adapter = adapters[index];
    GpuInfo gpu{adapter.name, adapter.dedicated_memory_bytes >> 20, 0, 0.0, false};
    if (const auto nvml = NvmlSession::start(nvml_library)) {
      const auto device = library_device_of(adapters, index, nvml->devices());
      if (const auto handle = device ? nvml->handle(*device) : std::nullopt) {
        matched = true;
        gpu.is_nvidia = is_nvidia_adapter(adapter);
        if (const auto memory = nvml->memory(*handle)) {
          gpu.total_memory = memory->total >> 20;
          gpu.used_memory = memory->used >> 20;
        }
        if (const auto load = nvml->gpu_utilization(*handle)) gpu.usage = *load;
      }
    }
    nvidia_found = nvidia_found || gpu.is_nvidia;
    gpus.push_back(std::move(gpu));
  }
  if (matched) set_is_nvidia_gpu_once(nvidia_found);
  return gpus;
}

AnswerValue gpu_list_json(const std::vector<GpuInfo>& gpus) {
  AnswerValue list = AnswerValue::array();
  for (const auto& gpu : gpus) {
    AnswerValue entry = AnswerValue::object();
    entry["name"] = gpu.name;
    entry["total_memory"] = gpu.total_memory;
    entry["used_memory"] = gpu.used_memory;
    entry["usage"] = gpu.usage;
    entry["is_nvidia"] = gpu.is_nvidia;
    list.push_back(std::move(entry));
  }
  return list;
}

}  // namespace kelu
