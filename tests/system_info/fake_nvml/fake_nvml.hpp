#pragma once

// The control interface of the fake NVIDIA management libraries built for the tests. A test
// loads the fake itself, keeps it loaded (so its script and counts outlive the listing's own
// loads and unloads) and steers it through these entry points.
extern "C" {

struct FakeNvmlDevice {
  int pci_info_status;  // 0: answer the PCI record below
  const char* pci_bus_id;
  unsigned int pci_device_id;  // device id << 16 | vendor id
  unsigned int pci_subsystem_id;
  int memory_status;  // 0: answer the figures below
  unsigned long long total_bytes;
  unsigned long long used_bytes;
  int utilization_status;
  unsigned int gpu_percent;
};

struct FakeNvmlScript {
  int init_status;
  int device_count;
  FakeNvmlDevice devices[4];
};

struct FakeNvmlCounts {
  int inits;
  int shutdowns;
  int running;  // started and not yet shut down
};

using FakeNvmlSetScriptFn = void (*)(const FakeNvmlScript*);
using FakeNvmlCountsFn = FakeNvmlCounts (*)();
}
