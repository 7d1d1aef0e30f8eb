// The system probe on Windows: the interface table, processors, memory and disks.
#include "system_info/win32.system_probe.hpp"

#include <windows.h>
#include <winsock2.h>
#include <ws2ipdef.h>
// The interface table and the processor figures need windows.h first.
#include <iphlpapi.h>
#include <netioapi.h>
#include <powrprof.h>
#include <winternl.h>

#include <cstring>

#include "platform/win32.registry.hpp"
#include "platform/win32.text.hpp"
#include "system_info/network_type.hpp"

namespace kelu {
namespace {

// The power information of one processor, as CallNtPowerInformation(ProcessorInformation)
// answers it.
struct ProcessorPower {
  ULONG number;
  ULONG max_mhz;
  ULONG current_mhz;
  ULONG mhz_limit;
  ULONG max_idle_state;
  ULONG current_idle_state;
};

// Busy and total time of one logical processor, in 100 ns units.
struct ProcessorTimes {
  std::uint64_t busy = 0;
  std::uint64_t total = 0;
};

std::vector<ProcessorTimes> processor_times() {
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  std::vector<SYSTEM_PROCESSOR_PERFORMANCE_INFORMATION> rows(system.dwNumberOfProcessors);
  ULONG length = 0;
  if (NtQuerySystemInformation(SystemProcessorPerformanceInformation, rows.data(),
                               static_cast<ULONG>(rows.size() * sizeof rows[0]), &length) != 0) {
    return std::vector<ProcessorTimes>(rows.size());
  }
  rows.resize(length / sizeof rows[0]);
  std::vector<ProcessorTimes> times;
  for (const auto& row : rows) {
    // Kernel time includes the idle time.
    const auto total = static_cast<std::uint64_t>(row.KernelTime.QuadPart + row.UserTime.QuadPart);
    const auto idle = static_cast<std::uint64_t>(row.IdleTime.QuadPart);
    times.push_back({total > idle ? total - idle : 0, total});
  }
  return times;
}

std::vector<std::uint64_t> processor_mhz(std::size_t count) {
  std::vector<ProcessorPower> power(count);
  std::vector<std::uint64_t> mhz(count, 0);
  if (CallNtPowerInformation(ProcessorInformation, nullptr, 0, power.data(),
                             static_cast<ULONG>(power.size() * sizeof power[0])) == 0) {
    for (std::size_t i = 0; i < count; ++i) mhz[i] = power[i].current_mhz;
  }
  return mhz;
}

std::string processor_brand() {
  const auto key =
      local_machine_registry(RegistryAccess::read)
          ->open_local_machine_key("HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0");
  if (!key) return "";
  return read_registry_text(*key, "ProcessorNameString").value_or("");
}

class Win32SystemProbe : public SystemProbe {
 public:
  Win32SystemProbe() : brand_(processor_brand()) { refresh_all(); }

  void refresh_all() override {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status)) memory_ = {status.ullTotalPhys, status.ullAvailPhys};

    const std::vector<ProcessorTimes> now = processor_times();
    const std::vector<std::uint64_t> mhz = processor_mhz(now.size());
    processors_.clear();
    for (std::size_t i = 0; i < now.size(); ++i) {
      float usage = 0;
      if (i < times_.size() && now[i].total > times_[i].total) {
        const auto busy = now[i].busy >= times_[i].busy ? now[i].busy - times_[i].busy : 0;
        usage = static_cast<float>(100.0 * static_cast<double>(busy) /
                                   static_cast<double>(now[i].total - times_[i].total));
      }
      processors_.push_back({brand_, mhz[i], usage});
    }
    times_ = now;
  }

  MemoryFigures memory() const override { return memory_; }
  std::vector<ProcessorFigures> processors() const override { return processors_; }
  OsNames os_names() const override { return {"windows", "Windows"}; }

  std::vector<std::string> network_interface_names() const override {
    return usable_interface_names(interface_table());
  }

  std::uint64_t docker_disk_free_bytes(std::string_view docker_data_location) const override {
    return drive_free_bytes(volume_disks(), docker_data_location);
  }

 private:
  std::string brand_;
  MemoryFigures memory_;
  std::vector<ProcessorTimes> times_;
  std::vector<ProcessorFigures> processors_;
};

// The mount points of a volume, from its multi-string of path names.
std::vector<std::wstring> mount_points(const wchar_t* volume) {
  std::vector<wchar_t> names(MAX_PATH + 1);
  DWORD length = 0;
  while (!GetVolumePathNamesForVolumeNameW(volume, names.data(), static_cast<DWORD>(names.size()),
                                           &length)) {
    if (GetLastError() != ERROR_MORE_DATA) return {};
    names.resize(length);
  }
  std::vector<std::wstring> points;
  for (const wchar_t* name = names.data(); *name != L'\0'; name += std::wcslen(name) + 1) {
    points.emplace_back(name);
  }
  return points;
}

}  // namespace

std::unique_ptr<SystemProbe> make_system_probe() { return std::make_unique<Win32SystemProbe>(); }

std::vector<DiskFigures> volume_disks() {
  std::vector<DiskFigures> disks;
  wchar_t volume[MAX_PATH + 1];
  HANDLE search = FindFirstVolumeW(volume, MAX_PATH + 1);
  if (search == INVALID_HANDLE_VALUE) return disks;
  do {
    const std::vector<std::wstring> points = mount_points(volume);
    if (points.empty()) continue;
    // The type is asked of a mount point: Wine knows none for a volume's own name.
    const UINT type = GetDriveTypeW(points.front().c_str());
    if (type != DRIVE_FIXED && type != DRIVE_REMOVABLE) continue;
    if (!GetVolumeInformationW(volume, nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0)) continue;
    ULARGE_INTEGER total_free{};
    if (!GetDiskFreeSpaceExW(volume, nullptr, nullptr, &total_free)) continue;
    for (const auto& point : points) {
      disks.push_back({win32::narrow(point), total_free.QuadPart});
    }
  } while (FindNextVolumeW(search, volume, MAX_PATH + 1));
  FindVolumeClose(search);
  return disks;
}

std::vector<InterfaceRow> interface_table() {
  MIB_IF_TABLE2* table = nullptr;
  if (GetIfTable2(&table) != NO_ERROR) return {};
  std::vector<InterfaceRow> rows;
  for (ULONG i = 0; i < table->NumEntries; ++i) {
    const MIB_IF_ROW2& entry = table->Table[i];
    InterfaceRow row;
    static_assert(sizeof(GUID) == 4 + sizeof row.guid_tail);
    std::memcpy(row.guid_tail.data(),
                reinterpret_cast<const std::uint8_t*>(&entry.InterfaceGuid) + 4,
                row.guid_tail.size());
    const std::wstring_view alias(entry.Alias);
    row.alias.assign(alias.begin(), alias.end());
    row.has_link_speed = entry.TransmitLinkSpeed != 0 || entry.ReceiveLinkSpeed != 0;
    row.connected = entry.MediaConnectState != MediaConnectStateDisconnected;
    row.has_hardware_address = entry.PhysicalAddressLength != 0;
    rows.push_back(std::move(row));
  }
  FreeMibTable(table);
  return rows;
}

}  // namespace kelu
