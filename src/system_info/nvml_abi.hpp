// Our own declarations of the few NVIDIA management library entry points used. Types only.
#pragma once

// The few entry points of the NVIDIA management library that the GPU list uses, declared from
// their documented C interface. Every call returns a status; 0 is success. The library allows
// calls from any thread between its start and its shutdown.
namespace kelu::nvml {

using Return = int;
struct DeviceHandle;
using Device = DeviceHandle*;

// Bytes.
struct Memory {
  unsigned long long total;
  unsigned long long free;
  unsigned long long used;
};

// Per cent over the library's last sample period.
struct Utilization {
  unsigned int gpu;
  unsigned int memory;
};

// A device's PCI record.
struct PciInfo {
  char bus_id_legacy[16];  // "domain:bus:device.function", the domain in four digits
  unsigned int domain;
  unsigned int bus;
  unsigned int device;
  unsigned int pci_device_id;     // device id in the high 16 bits, vendor id in the low ones
  unsigned int pci_subsystem_id;  // subsystem device id high, subsystem vendor id low
  char bus_id[32];                // "domain:bus:device.function", the domain in eight digits
};

using InitFn = Return (*)();
using ShutdownFn = Return (*)();
using DeviceCountFn = Return (*)(unsigned int* count);
using DeviceByIndexFn = Return (*)(unsigned int index, Device* device);
using PciInfoFn = Return (*)(Device device, PciInfo* pci);
using MemoryInfoFn = Return (*)(Device device, Memory* memory);
using UtilizationRatesFn = Return (*)(Device device, Utilization* utilization);

inline constexpr const char* kInit = "nvmlInit_v2";
inline constexpr const char* kShutdown = "nvmlShutdown";
inline constexpr const char* kDeviceCount = "nvmlDeviceGetCount_v2";
inline constexpr const char* kDeviceByIndex = "nvmlDeviceGetHandleByIndex_v2";
inline constexpr const char* kPciInfo = "nvmlDeviceGetPciInfo_v3";
inline constexpr const char* kMemoryInfo = "nvmlDeviceGetMemoryInfo";
inline constexpr const char* kUtilizationRates = "nvmlDeviceGetUtilizationRates";

}  // namespace kelu::nvml
