// The GPU list of the overview and the GPU command. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "command_request.hpp"

namespace kelu {

// A graphics adapter as the platform lists it.
struct GraphicsAdapter {
  std::string name;
  std::uint64_t dedicated_memory_bytes = 0;
  // "domain:bus:device.function" in hexadecimal; empty when unknown.
  std::string pci_bus_id;
};

struct GpuInfo {
  std::string name;
  std::uint64_t total_memory = 0;  // MiB
  std::uint64_t used_memory = 0;   // MiB
  double usage = 0;                // per cent
  bool is_nvidia = false;
};

// The GPU records of the adapters, in their order. For each adapter the NVIDIA management
// library `nvml_library` is loaded and started, and shut down and unloaded afterwards. An adapter
// that the library lists on the same PCI bus takes the library's memory and load figures where
// those queries succeed and is an NVIDIA adapter when its name holds "NVIDIA"; any other keeps
// its own memory, no load and is not. The first listing in which the library starts sets the
// process-wide GPU flag to whether it found an NVIDIA adapter. Blocks while the library loads;
// any thread.
std::vector<GpuInfo> list_gpus(const std::vector<GraphicsAdapter>& adapters,
                               const std::string& nvml_library);

// The list as the page receives it: keys in field order, usage as a float with ".0" when
// integral. Any thread.
AnswerValue gpu_list_json(const std::vector<GpuInfo>& gpus);

// The listing of the running platform's adapters. Any thread.
std::vector<GpuInfo> get_all_gpu_info();

}  // namespace kelu
