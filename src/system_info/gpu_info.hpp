// The GPU list of the overview and the GPU command. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "command_request.hpp"
#include "system_info/pci_device.hpp"

namespace kelu {

// A graphics adapter as the platform lists it, with what the platform can tell of its PCI device.
struct GraphicsAdapter {
  std::string name;
  std::uint64_t dedicated_memory_bytes = 0;
  std::optional<PciLocation> pci_location;
  std::optional<PciIds> pci_ids;
};

// A device of the NVIDIA management library as its PCI record tells it; both unknown when the
// record cannot be had.
struct LibraryDevice {
  std::optional<PciLocation> pci_location;
  std::optional<PciIds> pci_ids;
};

struct GpuInfo {
  std::string name;
  std::uint64_t total_memory = 0;  // MiB
  std::uint64_t used_memory = 0;   // MiB
  double usage = 0;                // per cent
  bool is_nvidia = false;
};

// The library device (its position in the library's list) that is adapter `index` of
// `adapters`, matched by what both can tell: the PCI place, where the adapter's is known and the
// library tells places; else the vendor, device and subsystem ids, where both tell them (adapters
// with the same ids take the library's devices with those ids in the order both list them); else
// the adapter's position among all the adapters. nullopt when no device is the adapter. Any
// thread.
std::optional<std::size_t> library_device_of(const std::vector<GraphicsAdapter>& adapters,
                                             std::size_t index,
                                             const std::vector<LibraryDevice>& devices);

// The GPU records of the adapters, in their order. For each adapter the NVIDIA management
// library `nvml_library` is loaded and started, and shut down and unloaded afterwards. An adapter
// that is one of the library's devices (library_device_of) takes the library's memory and load
// figures where those queries succeed, and is an NVIDIA adapter when its vendor id is NVIDIA's or
// its name holds "NVIDIA"; any other keeps its own memory, no load and is not. The first listing
// in which an adapter is one of the library's devices sets the process-wide GPU flag to whether
// that listing found an NVIDIA adapter. Blocks while the library loads; any thread.
std::vector<GpuInfo> list_gpus(const std::vector<GraphicsAdapter>& adapters,
                               const std::string& nvml_library);

// The list as the page receives it: keys in field order, usage as a float with ".0" when
// integral. Any thread.
AnswerValue gpu_list_json(const std::vector<GpuInfo>& gpus);

// The listing of the running platform's adapters. Any thread.
std::vector<GpuInfo> get_all_gpu_info();

}  // namespace kelu
