// The Linux system probe and where it reads. Linux builds only; not thread-safe (see
// SystemProbe).
#pragma once

#include <string>
#include <vector>

#include "system_info/system_probe.hpp"

namespace kelu {

// Where the Linux probe reads the kernel's figures; tests point these at fixture trees.
struct ProbeRoots {
  std::string proc = "/proc";
  std::string sys = "/sys";
};

// The Linux probe: memory from meminfo, per-processor usage from the counters in stat, the
// frequency from cpufreq or else the "cpu MHz" of cpuinfo, the brand from cpuinfo (read once),
// physical network interfaces that are up, and the free space of the filesystem holding a path.
// Not thread-safe (see SystemProbe).
class LinuxSystemProbe : public SystemProbe {
 public:
  explicit LinuxSystemProbe(ProbeRoots roots = {});

  void refresh_all() override;
  MemoryFigures memory() const override { return memory_; }
  std::vector<ProcessorFigures> processors() const override { return processors_; }
  OsNames os_names() const override { return {"linux", "Linux"}; }
  std::vector<std::string> network_interface_names() const override;
  // Free bytes (reserved blocks included) of the filesystem holding the path, or of its nearest
  // existing ancestor when the path does not exist yet.
  std::uint64_t docker_disk_free_bytes(std::string_view docker_data_location) const override;

  // Processor time counters of one logical processor, in clock ticks.
  struct CpuTimes {
    int id = 0;
    std::uint64_t busy = 0;
    std::uint64_t total = 0;
  };

 private:
  std::vector<std::uint64_t> frequencies_mhz(const std::vector<CpuTimes>& cpus) const;

  ProbeRoots roots_;
  std::string brand_;
  MemoryFigures memory_;
  std::vector<CpuTimes> times_;
  std::vector<ProcessorFigures> processors_;
};

}  // namespace kelu
