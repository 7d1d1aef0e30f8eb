// The GPU list: the platform's adapters with the NVIDIA management library's figures.
#include "system_info/gpu_info.hpp"

#include "platform/nvidia_gpu_flag.hpp"
#include "system_info/nvml_session.hpp"

namespace kelu {

std::vector<GpuInfo> list_gpus(const std::vector<GraphicsAdapter>& adapters,
                               const std::string& nvml_library) {
  std::vector<GpuInfo> gpus;
  bool nvml_started = false;
  bool nvidia_found = false;
  for (const auto& adapter : adapters) {
    GpuInfo gpu{adapter.name, adapter.dedicated_memory_bytes >> 20, 0, 0.0, false};
    if (const auto nvml = NvmlSession::start(nvml_library)) {
      nvml_started = true;
      // Matched by bus: the library's device order need not be the adapters' order.
      if (const auto device = nvml->device_on_bus(adapter.pci_bus_id)) {
        gpu.is_nvidia = gpu.name.find("NVIDIA") != std::string::npos;
        if (const auto memory = nvml->memory(*device)) {
          gpu.total_memory = memory->total >> 20;
          gpu.used_memory = memory->used >> 20;
        }
        if (const auto load = nvml->gpu_utilization(*device)) gpu.usage = *load;
      }
    }
    nvidia_found = nvidia_found || gpu.is_nvidia;
    gpus.push_back(std::move(gpu));
  }
  if (nvml_started) set_is_nvidia_gpu_once(nvidia_found);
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
