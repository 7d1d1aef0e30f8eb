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

using InitFn = Return (*)();
using ShutdownFn = Return (*)();
// "domain:bus:device.function" in hexadecimal.
using DeviceByPciBusIdFn = Return (*)(const char* pci_bus_id, Device* device);
using MemoryInfoFn = Return (*)(Device device, Memory* memory);
using UtilizationRatesFn = Return (*)(Device device, Utilization* utilization);

inline constexpr const char* kInit = "nvmlInit_v2";
inline constexpr const char* kShutdown = "nvmlShutdown";
inline constexpr const char* kDeviceByPciBusId = "nvmlDeviceGetHandleByPciBusId_v2";
inline constexpr const char* kMemoryInfo = "nvmlDeviceGetMemoryInfo";
inline constexpr const char* kUtilizationRates = "nvmlDeviceGetUtilizationRates";

}  // namespace kelu::nvml
