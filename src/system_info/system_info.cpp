// The system overview record built from the probe's figures.
#include "system_info/system_info.hpp"

#include <charconv>
#include <cmath>

#include "system_info/network_type.hpp"

namespace kelu {
namespace {

// Memory: bytes as a 64-bit float, divided by 1024 twice, then rounded to 32 bits.
float memory_mib(std::uint64_t bytes) {
  return static_cast<float>(static_cast<double>(bytes) / 1024.0 / 1024.0);
}

// Disk: bytes as a 32-bit float, divided by 1024 twice in 32-bit arithmetic.
float disk_mib(std::uint64_t bytes) { return static_cast<float>(bytes) / 1024.0f / 1024.0f; }

// The JSON writer prints doubles in their shortest round-trip form. The double nearest to the
// float's own shortest text has that same text as its shortest form, so the float's digits are
// written, not those of its exact binary value.
AnswerValue float32_json(float value) {
  if (!std::isfinite(value)) return nullptr;
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, value);
  double widened = 0;
  std::from_chars(text, written.ptr, widened);
  return widened;
}

}  // namespace

AnswerValue system_overview_json(const SystemOverview& overview) {
  AnswerValue cpus = AnswerValue::array();
  for (const auto& cpu : overview.cpu_info) {
    AnswerValue entry = AnswerValue::object();
    entry["name"] = cpu.name;
    entry["frequency"] = float32_json(cpu.frequency);
    entry["usage"] = float32_json(cpu.usage);
    cpus.push_back(std::move(entry));
  }
  AnswerValue json = AnswerValue::object();
  json["total_ram"] = float32_json(overview.total_ram);
  json["used_ram"] = float32_json(overview.used_ram);
  json["os_name"] = overview.os_name;
  json["system_name"] = overview.system_name;
  json["cpu_info"] = std::move(cpus);
  json["network_type"] = overview.network_type;
  json["free_disk_space"] = float32_json(overview.free_disk_space);
  return json;
}

SystemInfo::SystemInfo(std::unique_ptr<SystemProbe> probe) : probe_(std::move(probe)) {
  probe_->refresh_all();
}

SystemOverview SystemInfo::get_system_overview(std::string_view docker_data_location) {
  const std::lock_guard lock(mutex_);
  probe_->refresh_all();

  SystemOverview overview;
  const MemoryFigures memory = probe_->memory();
  overview.total_ram = memory_mib(memory.total_bytes);
  overview.used_ram = memory_mib(memory.total_bytes > memory.available_bytes
                                     ? memory.total_bytes - memory.available_bytes
                                     : 0);
  OsNames names = probe_->os_names();
  overview.os_name = std::move(names.os_name);
  overview.system_name = std::move(names.system_name);
  overview.network_type = network_type(probe_->network_interface_names());
  overview.free_disk_space = disk_mib(probe_->docker_disk_free_bytes(docker_data_location));
  for (auto& processor : probe_->processors()) {
    overview.cpu_info.push_back(CpuInfo{
        std::move(processor.brand), static_cast<float>(processor.frequency_mhz), processor.usage});
  }
  return overview;
}

}  // namespace kelu
