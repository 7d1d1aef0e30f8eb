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
constexpr Return kInvalidArgument = 2;

// Shared by all entry points of one loaded library and lost when it is unloaded. The three builds
// are separate libraries, each with its own script and counts.
FakeNvmlScript script{};
FakeNvmlCounts counts{};

// A handle is simply a pointer into script.devices, so handles taken before a new script is set
// read the new script's figures afterwards.
const FakeNvmlDevice* device_of(Device device) {
  return reinterpret_cast<const FakeNvmlDevice*>(device);
}

}  // namespace

extern "C" {

// The struct is copied, so the caller's may go away, but the pci_bus_id pointers inside it must
// stay valid. Counting restarts from zero with each script.
__attribute__((visibility("default"))) void fake_nvml_set_script(const FakeNvmlScript* next) {
  script = *next;
  counts = {};
}

__attribute__((visibility("default"))) FakeNvmlCounts fake_nvml_counts() { return counts; }

#ifndef FAKE_NVML_WITHOUT_INIT
__attribute__((visibility("default"))) Return nvmlInit_v2() {
  ++counts.inits;
  // A failed start is counted in inits but leaves running alone, so the queries go on answering
  // kUninitialized.
  if (script.init_status == 0) ++counts.running;
  return script.init_status;
}
#endif

__attribute__((visibility("default"))) Return nvmlShutdown() {
  ++counts.shutdowns;
  // The call is already counted above, so a shutdown without a start shows up in shutdowns while
  // running never drops below zero.
  if (counts.running == 0) return kUninitialized;
  --counts.running;
  return 0;
}

__attribute__((visibility("default"))) Return nvmlDeviceGetCount_v2(unsigned int* count) {
  if (counts.running == 0) return kUninitialized;
  *count = static_cast<unsigned int>(script.device_count);
  return 0;
}

__attribute__((visibility("default"))) Return nvmlDeviceGetHandleByIndex_v2(unsigned int index,
                                                                            Device* device) {
  if (counts.running == 0) return kUninitialized;
  // The script has room for four devices, so device_count must lie between 0 and 4 for this check
  // to keep the index inside the array.
  if (index >= static_cast<unsigned int>(script.device_count)) return kInvalidArgument;
  *device = reinterpret_cast<Device>(&script.devices[index]);
  return 0;
}

__attribute__((visibility("default"))) Return nvmlDeviceGetPciInfo_v3(Device device,
                                                                      kelu::nvml::PciInfo* pci) {
  if (counts.running == 0) return kUninitialized;
  const FakeNvmlDevice* d = device_of(device);
  if (d->pci_info_status != 0) return d->pci_info_status;
  *pci = {};
  // The record was zeroed and the copy stops one byte short, so the text stays terminated even
  // when it is cut. A null pci_bus_id leaves it empty.
  if (d->pci_bus_id != nullptr) std::strncpy(pci->bus_id, d->pci_bus_id, sizeof pci->bus_id - 1);
  pci->pci_device_id = d->pci_device_id;
  pci->pci_subsystem_id = d->pci_subsystem_id;
  return 0;
}

#ifndef FAKE_NVML_WITHOUT_MEMORY_INFO
__attribute__((visibility("default"))) Return nvmlDeviceGetMemoryInfo(Device device,
                                                                      kelu::nvml::Memory* memory) {
  // Free bytes are worked out as total minus used in unsigned arithmetic, so a script must not set
  // used above total.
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
