// The machine as the page sees it, and the probe it is read from. Any thread unless a member says
// otherwise.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "command_request.hpp"
#include "system_info/system_probe.hpp"

namespace kelu {

struct CpuInfo {
  std::string name;
  float frequency = 0;  // MHz
  float usage = 0;      // per cent
};

// The machine as the page sees it; memory and disk in MiB.
struct SystemOverview {
  float total_ram = 0;
  float used_ram = 0;
  std::string os_name;
  std::string system_name;
  std::vector<CpuInfo> cpu_info;
  std::string network_type;
  float free_disk_space = 0;
};

// The overview as the page receives it: keys in field order, each 32-bit float in the shortest
// form that reads back to it (integral values with ".0"), non-finite ones as null.
AnswerValue system_overview_json(const SystemOverview& overview);

// The process's system probe behind its lock. Any thread: overviews run one after another.
class SystemInfo {
 public:
  // Takes a freshly created probe and refreshes it once more, so that the first overview's
  // processor usage covers the time since start-up.
  explicit SystemInfo(std::unique_ptr<SystemProbe> probe);

  // Refreshes the probe and reads the overview, holding the lock throughout; the free disk
  // space is that of the disk holding Docker's data at `docker_data_location`.
  SystemOverview get_system_overview(std::string_view docker_data_location);

 private:
  std::mutex mutex_;
  std::unique_ptr<SystemProbe> probe_;
};

}  // namespace kelu
