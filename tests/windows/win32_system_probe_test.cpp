// The Windows probe on Wine's machine: memory, processors, volumes and interfaces as the system
// reports them, and the overview built on them.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/home_folder.hpp"
#include "platform/win32.text.hpp"
#include "system_info/system_info.hpp"
#include "system_info/win32.system_probe.hpp"

namespace kelu {
namespace {

TEST(Win32SystemProbeTest, MemoryAndOneEntryPerLogicalProcessor) {
  auto probe = make_system_probe();
  probe->refresh_all();
  const MemoryFigures memory = probe->memory();
  EXPECT_GT(memory.total_bytes, 0u);
  EXPECT_LE(memory.available_bytes, memory.total_bytes);

  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  const auto processors = probe->processors();
  ASSERT_EQ(processors.size(), system.dwNumberOfProcessors);
  for (const auto& processor : processors) {
    EXPECT_EQ(processor.brand, processors.front().brand);
    EXPECT_GE(processor.usage, 0.0f);
    EXPECT_LE(processor.usage, 100.0f);
  }
  EXPECT_EQ(probe->os_names().os_name, "windows");
  EXPECT_EQ(probe->os_names().system_name, "Windows");
}

TEST(Win32SystemProbeTest, TheSystemDriveIsAVolumeWithFreeSpace) {
  const auto disks = volume_disks();
  const auto system_drive = std::find_if(
      disks.begin(), disks.end(), [](const DiskFigures& d) { return d.mount_point == "C:\\"; });
  ASSERT_NE(system_drive, disks.end());
  ULARGE_INTEGER free_bytes{};
  ASSERT_TRUE(GetDiskFreeSpaceExW(L"C:\\", nullptr, nullptr, &free_bytes));
  // Both read the same volume; other programs may write in between.
  EXPECT_NEAR(static_cast<double>(system_drive->free_bytes),
              static_cast<double>(free_bytes.QuadPart), 1e9);
  EXPECT_EQ(make_system_probe()->docker_disk_free_bytes("C") > 0, true);
  EXPECT_EQ(make_system_probe()->docker_disk_free_bytes(std::string(1, '\0')), 0u);
}

TEST(Win32SystemProbeTest, TheInterfaceTableIsReadAndLoopbackIsNotUsable) {
  const auto rows = interface_table();
  EXPECT_FALSE(rows.empty());
  for (const std::string& name : usable_interface_names(rows)) {
    EXPECT_EQ(name.find("Loopback"), std::string::npos) << name;
  }
}

TEST(Win32SystemProbeTest, OverviewOfThisMachine) {
  SystemInfo info(make_system_probe());
  const SystemOverview overview = info.get_system_overview("C");
  EXPECT_GT(overview.total_ram, 0.0f);
  EXPECT_EQ(overview.os_name, "windows");
  EXPECT_FALSE(overview.cpu_info.empty());
  EXPECT_GT(overview.free_disk_space, 0.0f);
}

TEST(Win32SystemProbeTest, TheProfileFolderIsTheUsersProfile) {
  const auto home = home_folder();
  ASSERT_TRUE(home.ok()) << home.error();
  wchar_t profile[MAX_PATH];
  ASSERT_GT(GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH), 0u);
  EXPECT_EQ(*home, win32::narrow(profile));
}

}  // namespace
}  // namespace kelu
