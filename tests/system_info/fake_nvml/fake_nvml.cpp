// A stand-in for the NVIDIA management library. Built in three forms: complete, without the
// start entry point (FAKE_NVML_WITHOUT_INIT) and without the memory query
// (FAKE_NVML_WITHOUT_MEMORY_INFO).
#include <cstring>

#include "fake_nvml.hpp"
#include "system_info/nvml_abi.hpp"

namespace {

using kelu::nvml::Device;
using kelu::nvml::Return;

constexpr Return kUninitialized = 1;
constexpr Return kNotFound = 6;

FakeNvmlScript script{};
FakeNvmlCounts counts{};

const FakeNvmlDevice* device_of(Device device) {
  return reinterpret_cast<const FakeNvmlDevice*>(device);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void fake_nvml_set_script(const FakeNvmlScript* next) {
  script = *next;
  counts = {};
}

__attribute__((visibility("default"))) FakeNvmlCounts fake_nvml_counts() { return counts; }

#ifndef FAKE_NVML_WITHOUT_INIT
__attribute__((visibility("default"))) Return nvmlInit_v2() {
  ++counts.inits;
  if (script.init_status == 0) ++counts.running;
  return script.init_status;
}
#endif

__attribute__((visibility("default"))) Return nvmlShutdown() {
  ++counts.shutdowns;
  if (counts.running == 0) return kUninitialized;
  --counts.running;
  return 0;
}

__attribute__((visibility("default"))) Return nvmlDeviceGetHandleByPciBusId_v2(const char* bus_id,
                                                                               Device* device) {
  if (counts.running == 0) return kUninitialized;
  for (int i = 0; i < script.device_count; ++i) {
    if (std::strcmp(script.devices[i].pci_bus_id, bus_id) == 0) {
      *device = reinterpret_cast<Device>(&script.devices[i]);
      return 0;
    }
  }
  return kNotFound;
}

#ifndef FAKE_NVML_WITHOUT_MEMORY_INFO
__attribute__((visibility("default"))) Return nvmlDeviceGetMemoryInfo(Device device,
                                                                      kelu::nvml::Memory* memory) {
  if (counts.running == 0) return kUninitialized;
  const FakeNvmlDevice* d = device_of(device);
  if (d->memory_status != 0) return d->memory_status;
  *memory = {d->total_bytes, d->total_bytes - d->used_bytes, d->used_bytes};
  return 0;
}
#endif

__attribute__((visibility("default"))) Return nvmlDeviceGetUtilizationRates(
    Device device, kelu::nvml::Utilization* utilization) {
  if (counts.running == 0) return kUninitialized;
  const FakeNvmlDevice* d = device_of(device);
  if (d->utilization_status != 0) return d->utilization_status;
  *utilization = {d->gpu_percent, 0};
  return 0;
}
}
