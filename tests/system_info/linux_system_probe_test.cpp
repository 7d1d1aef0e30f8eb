#include "system_info/linux.system_probe.hpp"

#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "support/test_folder.hpp"
#include "system_info/system_info.hpp"

namespace kelu {
namespace {

namespace fs = std::filesystem;

// A /proc and /sys tree with the files the probe reads.
class ProbeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    root = test_folder("probe");
    fs::remove_all(root);
    write("proc/meminfo",
          "MemTotal:       16777216 kB\nMemFree:         1000000 kB\n"
          "MemAvailable:    4194304 kB\nBuffers:          100000 kB\n");
    write("proc/cpuinfo",
          "processor\t: 0\nvendor_id\t: TestVendor\nmodel name\t: Test CPU @ 2.40GHz\n"
          "cpu MHz\t\t: 1800.000\n\n"
          "processor\t: 1\nmodel name\t: Test CPU @ 2.40GHz\ncpu MHz\t\t: 2095.999\n\n"
          "processor\t: 3\nmodel name\t: Test CPU @ 2.40GHz\n\n");
    write("sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq", "2400000\n");
    stat(
        "cpu0 100 0 50 800 50 0 0 0 0 0\ncpu1 10 0 0 90 0 0 0 0 0 0\n"
        "cpu3 5 0 0 5 0 0 0 0 0 0\n");
    interface("eth0", true, "up");
    interface("wlan0", true, "up");
    interface("vEthernet (WSL)", true, "up");
    interface("eth1", true, "down");
    interface("docker0", false, "up");
    interface("lo", false, "unknown");
  }
  void TearDown() override { fs::remove_all(root); }

  void write(const std::string& relative, const std::string& text) const {
    fs::create_directories((root / relative).parent_path());
    std::ofstream(root / relative, std::ios::binary) << text;
  }
  void stat(const std::string& cpu_lines) const {
    write("proc/stat", "cpu  1 2 3 4 5 6 7 8 0 0\n" + cpu_lines + "intr 12345 0 0\nctxt 99\n");
  }
  void interface(const std::string& name, bool physical, const std::string& state) const {
    write("sys/class/net/" + name + "/operstate", state + "\n");
    if (physical) fs::create_directories(root / "sys/class/net" / name / "device");
  }
  ProbeRoots roots() const { return {(root / "proc").string(), (root / "sys").string()}; }

  fs::path root;
};

TEST_F(ProbeFixture, ReadsMemoryProcessorsAndInterfaces) {
  LinuxSystemProbe probe(roots());
  EXPECT_EQ(probe.memory().total_bytes, 16777216ull * 1024);
  EXPECT_EQ(probe.memory().available_bytes, 4194304ull * 1024);

  // Second sample: cpu0 25 of 100 ticks busy (iowait counts as idle), cpu1 1 of 3, cpu3 idle
  // clock, cpu2 came online since the first sample.
  stat(
      "cpu0 120 0 55 870 55 0 0 0 0 0\ncpu1 11 0 0 92 0 0 0 0 0 0\n"
      "cpu2 7 0 0 3 0 0 0 0 0 0\ncpu3 5 0 0 5 0 0 0 0 0 0\n");
  probe.refresh_all();
  const auto cpus = probe.processors();
  ASSERT_EQ(cpus.size(), 4u);
  const struct {
    std::uint64_t mhz;
    float usage;
  } expected[] = {{2400, 25.0f}, {2095, 100.0f / 3}, {0, 0}, {0, 0}};
  for (std::size_t i = 0; i < cpus.size(); ++i) {
    EXPECT_EQ(cpus[i].brand, "Test CPU @ 2.40GHz");
    EXPECT_EQ(cpus[i].frequency_mhz, expected[i].mhz) << i;
    EXPECT_FLOAT_EQ(cpus[i].usage, expected[i].usage) << i;
  }

  auto names = probe.network_interface_names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"eth0", "vEthernet (WSL)", "wlan0"}));
}

TEST_F(ProbeFixture, OverviewOfTheFixtureMachine) {
  SystemInfo info(std::make_unique<LinuxSystemProbe>(roots()));
  stat(
      "cpu0 120 0 55 870 55 0 0 0 0 0\ncpu1 11 0 0 92 0 0 0 0 0 0\n"
      "cpu3 5 0 0 5 0 0 0 0 0 0\n");
  AnswerValue json = system_overview_json(info.get_system_overview((root / "no/such").string()));

  struct statvfs disk {};
  ASSERT_EQ(::statvfs(root.c_str(), &disk), 0);
  const double free_mib = static_cast<double>(disk.f_bfree) * disk.f_frsize / 1048576.0;
  EXPECT_NEAR(json["free_disk_space"].get<double>(), free_mib, 64.0);
  json.erase("free_disk_space");
  EXPECT_EQ(json.dump(),
            R"({"total_ram":16384.0,"used_ram":12288.0,"os_name":"linux","system_name":"Linux",)"
            R"("cpu_info":[{"name":"Test CPU @ 2.40GHz","frequency":2400.0,"usage":25.0},)"
            R"({"name":"Test CPU @ 2.40GHz","frequency":2095.0,"usage":33.333332},)"
            R"({"name":"Test CPU @ 2.40GHz","frequency":0.0,"usage":0.0}],)"
            R"("network_type":"eth0, wlan0"})");
}

TEST_F(ProbeFixture, UnreadableTreeGivesEmptyFigures) {
  LinuxSystemProbe probe({(root / "none/proc").string(), (root / "none/sys").string()});
  probe.refresh_all();
  EXPECT_EQ(probe.memory().total_bytes, 0u);
  EXPECT_TRUE(probe.processors().empty());
  EXPECT_TRUE(probe.network_interface_names().empty());
}

std::uint64_t meminfo_total_bytes() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  std::uint64_t kib = 0;
  in >> key >> kib;
  EXPECT_EQ(key, "MemTotal:");
  return kib * 1024;
}

std::uint64_t statvfs_free_bytes(const fs::path& path) {
  struct statvfs disk {};
  EXPECT_EQ(::statvfs(path.c_str(), &disk), 0) << path;
  return static_cast<std::uint64_t>(disk.f_bfree) * disk.f_frsize;
}

TEST(LinuxSystemProbeTest, RealMachine) {
  LinuxSystemProbe probe;
  probe.refresh_all();
  EXPECT_EQ(probe.memory().total_bytes, meminfo_total_bytes());
  EXPECT_GT(probe.memory().available_bytes, 0u);
  EXPECT_LE(probe.memory().available_bytes, probe.memory().total_bytes);

  const auto cpus = probe.processors();
  EXPECT_EQ(cpus.size(), static_cast<std::size_t>(::sysconf(_SC_NPROCESSORS_ONLN)));
  for (const auto& cpu : cpus) {
    EXPECT_EQ(cpu.brand, cpus.front().brand);
    EXPECT_GT(cpu.frequency_mhz, 0u);
    EXPECT_GE(cpu.usage, 0.0f);
    EXPECT_LE(cpu.usage, 100.0f);
  }

  // A path that does not exist yet counts on the filesystem of its nearest existing folder.
  const fs::path temp = ::testing::TempDir();
  const double tolerance = 256.0 * 1048576;
  EXPECT_NEAR(static_cast<double>(probe.docker_disk_free_bytes("/")),
              static_cast<double>(statvfs_free_bytes("/")), tolerance);
  EXPECT_NEAR(static_cast<double>(probe.docker_disk_free_bytes((temp / "a/b/c").string())),
              static_cast<double>(statvfs_free_bytes(temp)), tolerance);

  for (const auto& name : probe.network_interface_names()) {
    EXPECT_TRUE(fs::exists(fs::path("/sys/class/net") / name / "device")) << name;
  }
}

}  // namespace
}  // namespace kelu
