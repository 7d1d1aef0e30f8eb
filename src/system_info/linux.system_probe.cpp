// The system probe on Linux: /proc and /sys figures.
#include "system_info/linux.system_probe.hpp"

#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>

#include "platform/read_text_file.hpp"

namespace kelu {
namespace {

using CpuTimes = LinuxSystemProbe::CpuTimes;

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
}

// Calls `line` for every line of the text.
template <typename Line>
void for_each_line(std::string_view text, Line line) {
  while (!text.empty()) {
    const auto end = text.find('\n');
    line(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

// "key<blanks>: value" lines as in meminfo and cpuinfo; false for other lines.
bool split_field(std::string_view line, std::string_view& key, std::string_view& value) {
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  key = trim(line.substr(0, colon));
  value = trim(line.substr(colon + 1));
  return true;
}

// The leading unsigned integer of the text (after blanks); 0 when there is none.
std::uint64_t leading_number(std::string_view text) {
  text = trim(text);
  std::uint64_t number = 0;
  std::from_chars(text.data(), text.data() + text.size(), number);
  return number;
}

std::string read_or_empty(const std::string& path) { return read_text_file(path).value_or(""); }

MemoryFigures parse_meminfo(std::string_view text) {
  MemoryFigures memory;
  for_each_line(text, [&](std::string_view line) {
    std::string_view key, value;
    if (!split_field(line, key, value)) return;
    if (key == "MemTotal") memory.total_bytes = leading_number(value) * 1024;
    if (key == "MemAvailable") memory.available_bytes = leading_number(value) * 1024;
  });
  return memory;
}

// The "cpuN" lines of stat: user nice system idle iowait irq softirq steal (guest time is
// already counted in user and nice). Idle and iowait count as not busy.
std::vector<CpuTimes> parse_stat(std::string_view text) {
  std::vector<CpuTimes> cpus;
  for_each_line(text, [&](std::string_view line) {
    if (line.size() < 4 || line.substr(0, 3) != "cpu" || line[3] < '0' || line[3] > '9') return;
    CpuTimes cpu;
    const char* at = line.data() + 3;
    const char* end = line.data() + line.size();
    at = std::from_chars(at, end, cpu.id).ptr;
    for (int field = 0; field < 8; ++field) {
      while (at < end && *at == ' ') ++at;
      std::uint64_t ticks = 0;
      at = std::from_chars(at, end, ticks).ptr;
      cpu.total += ticks;
      if (field != 3 && field != 4) cpu.busy += ticks;
    }
    cpus.push_back(cpu);
  });
  return cpus;
}

float usage_between(const CpuTimes& before, const CpuTimes& after) {
  if (after.total <= before.total || after.busy < before.busy) return 0;
  const auto busy = static_cast<double>(after.busy - before.busy);
  // iowait may step backwards, which could make busy exceed the elapsed total.
  return static_cast<float>(
      std::min(100.0, busy * 100.0 / static_cast<double>(after.total - before.total)));
}

struct CpuInfo {
  std::string brand;                        // the first "model name"
  std::map<int, std::uint64_t> mhz_by_cpu;  // "cpu MHz" by "processor", truncated
};

CpuInfo parse_cpuinfo(std::string_view text) {
  CpuInfo info;
  int processor = -1;
  bool brand_seen = false;
  for_each_line(text, [&](std::string_view line) {
    std::string_view key, value;
    if (!split_field(line, key, value)) return;
    if (key == "processor") {
      processor = static_cast<int>(leading_number(value));
    } else if (key == "model name" && !brand_seen) {
      info.brand = std::string(value);
      brand_seen = true;
    } else if (key == "cpu MHz" && processor >= 0) {
      info.mhz_by_cpu[processor] = leading_number(value);
    }
  });
  return info;
}

}  // namespace

LinuxSystemProbe::LinuxSystemProbe(ProbeRoots roots) : roots_(std::move(roots)) {
  brand_ = parse_cpuinfo(read_or_empty(roots_.proc + "/cpuinfo")).brand;
  refresh_all();
}

void LinuxSystemProbe::refresh_all() {
  memory_ = parse_meminfo(read_or_empty(roots_.proc + "/meminfo"));

  std::vector<CpuTimes> times = parse_stat(read_or_empty(roots_.proc + "/stat"));
  const std::vector<std::uint64_t> mhz = frequencies_mhz(times);
  processors_.clear();
  for (std::size_t i = 0; i < times.size(); ++i) {
    ProcessorFigures figures{brand_, mhz[i], 0};
    for (const auto& before : times_) {
      if (before.id == times[i].id) figures.usage = usage_between(before, times[i]);
    }
    processors_.push_back(std::move(figures));
  }
  times_ = std::move(times);
}

std::vector<std::uint64_t> LinuxSystemProbe::frequencies_mhz(
    const std::vector<CpuTimes>& cpus) const {
  std::vector<std::uint64_t> mhz;
  std::optional<CpuInfo> cpuinfo;  // read only when some processor has no cpufreq figure
  for (const auto& cpu : cpus) {
    const auto khz = read_text_file(roots_.sys + "/devices/system/cpu/cpu" +
                                    std::to_string(cpu.id) + "/cpufreq/scaling_cur_freq");
    if (khz) {
      mhz.push_back(leading_number(*khz) / 1000);
      continue;
    }
    if (!cpuinfo) cpuinfo = parse_cpuinfo(read_or_empty(roots_.proc + "/cpuinfo"));
    const auto it = cpuinfo->mhz_by_cpu.find(cpu.id);
    mhz.push_back(it == cpuinfo->mhz_by_cpu.end() ? 0 : it->second);
  }
  return mhz;
}

std::vector<std::string> LinuxSystemProbe::network_interface_names() const {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(roots_.sys + "/class/net", error)) {
    const auto& dir = entry.path();
    // Physical interfaces have a device behind them; virtual ones (loopback, bridges, veth) not.
    if (!std::filesystem::exists(dir / "device", error)) continue;
    if (trim(read_or_empty(dir / "operstate")) != "up") continue;
    names.push_back(dir.filename().string());
  }
  return names;
}

std::uint64_t LinuxSystemProbe::docker_disk_free_bytes(
    std::string_view docker_data_location) const {
  std::filesystem::path path(docker_data_location);
  while (!path.empty()) {
    struct statvfs figures {};
    if (::statvfs(path.c_str(), &figures) == 0) {
      return static_cast<std::uint64_t>(figures.f_bfree) * figures.f_frsize;
    }
    if (errno != ENOENT || path == path.root_path()) return 0;
    path = path.parent_path();
  }
  return 0;
}

std::unique_ptr<SystemProbe> make_system_probe() { return std::make_unique<LinuxSystemProbe>(); }

}  // namespace kelu
