// The system probe each platform provides: processors, memory, disks and network. Not
// thread-safe: its owner serialises all use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kelu {

struct MemoryFigures {
  std::uint64_t total_bytes = 0;
  std::uint64_t available_bytes = 0;
};

struct ProcessorFigures {
  std::string brand;
  std::uint64_t frequency_mhz = 0;
  // Per cent busy over the interval between the two most recent refreshes.
  float usage = 0;
};

// The running platform's names for the overview.
struct OsNames {
  std::string os_name;
  std::string system_name;
};

// The system-information probe: memory and processors as of its last refresh, and fresh lists
// of network interfaces and disks on every call. Not thread-safe: its owner serialises all use.
class SystemProbe {
 public:
  virtual ~SystemProbe() = default;

  // Re-reads memory, processor usage counters and frequencies.
  virtual void refresh_all() = 0;
  virtual MemoryFigures memory() const = 0;
  // One entry per logical processor, in the platform's order.
  virtual std::vector<ProcessorFigures> processors() const = 0;
  virtual OsNames os_names() const = 0;
  // The names of the usable network interfaces, read afresh.
  virtual std::vector<std::string> network_interface_names() const = 0;
  // Free bytes of the disk that holds Docker's data, read afresh; 0 when no disk matches.
  // `docker_data_location` is what docker_data_location() gives on this platform.
  virtual std::uint64_t docker_disk_free_bytes(std::string_view docker_data_location) const = 0;
};

// The probe of the running platform, with everything it reads sampled once.
std::unique_ptr<SystemProbe> make_system_probe();

}  // namespace kelu
