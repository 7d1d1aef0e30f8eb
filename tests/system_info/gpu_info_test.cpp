#include "system_info/gpu_info.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fake_nvml/fake_nvml.hpp"
#include "platform/nvidia_gpu_flag.hpp"
#include "platform/shared_library.hpp"
#include "support/command_call.hpp"
#include "system_info/linux.pci_adapters.hpp"
#include "system_info/system_info_commands.hpp"

namespace kelu {
namespace {

namespace fs = std::filesystem;

const GraphicsAdapter kIntel{"Intel Corporation UHD Graphics 630", 134217728, "0000:00:02.0"};
const GraphicsAdapter kNvidia{"NVIDIA Corporation GA102 [GeForce RTX 3090]", 8589934591,
                              "0000:01:00.0"};
const GraphicsAdapter kSoftware{"Basic Render Driver", 0, ""};

// NVML's view: the NVIDIA adapter, 24 GiB with 1 GiB (and a byte short of another MiB) in use.
FakeNvmlDevice nvidia_device() { return {"0000:01:00.0", 0, 25769803776, 1074790399, 0, 37}; }

const std::string kIntelOwn =
    R"({"name":"Intel Corporation UHD Graphics 630","total_memory":128,"used_memory":0,)"
    R"("usage":0.0,"is_nvidia":false})";
const std::string kNvidiaOwn =
    R"({"name":"NVIDIA Corporation GA102 [GeForce RTX 3090]","total_memory":8191,)"
    R"("used_memory":0,"usage":0.0,"is_nvidia":false})";
const std::string kNvidiaFromNvml =
    R"({"name":"NVIDIA Corporation GA102 [GeForce RTX 3090]","total_memory":24576,)"
    R"("used_memory":1024,"usage":37.0,"is_nvidia":true})";

// The fake libraries, kept loaded by the test so that their scripts outlive each listing's
// own load and unload.
class GpuListTest : public ::testing::Test {
 protected:
  struct Fake {
    std::string path;
    std::unique_ptr<SharedLibrary> library;
    FakeNvmlSetScriptFn set_script = nullptr;
    FakeNvmlCountsFn counts = nullptr;
  };

  void SetUp() override {
    for (const char* path : {FAKE_NVML, FAKE_NVML_WITHOUT_INIT, FAKE_NVML_WITHOUT_MEMORY_INFO}) {
      Fake fake{path, SharedLibrary::open(path)};
      ASSERT_TRUE(fake.library) << path;
      fake.set_script = fake.library->function<FakeNvmlSetScriptFn>("fake_nvml_set_script");
      fake.counts = fake.library->function<FakeNvmlCountsFn>("fake_nvml_counts");
      ASSERT_TRUE(fake.set_script && fake.counts);
      fakes.push_back(std::move(fake));
    }
    reset_is_nvidia_gpu_for_testing();
  }
  void TearDown() override { reset_is_nvidia_gpu_for_testing(); }

  Fake& full() { return fakes[0]; }
  Fake& without_init() { return fakes[1]; }
  Fake& without_memory_info() { return fakes[2]; }

  // Whether the flag is still unset: a listing that finds an NVIDIA adapter sets only an unset
  // flag to true.
  bool flag_unset() {
    const FakeNvmlScript script{0, 1, {nvidia_device()}};
    full().set_script(&script);
    list_gpus({kNvidia}, full().path);
    return is_nvidia_gpu();
  }

  std::vector<Fake> fakes;
};

std::string json_of(const std::vector<GpuInfo>& gpus) { return gpu_list_json(gpus).dump(); }

TEST_F(GpuListTest, FiguresComeFromTheLibraryDeviceOnTheAdaptersBus) {
  enum class Flag { unset, is_false, is_true };
  FakeNvmlDevice memory_fails = nvidia_device();
  memory_fails.memory_status = 3;
  FakeNvmlDevice load_fails = nvidia_device();
  load_fails.utilization_status = 999;
  const FakeNvmlDevice elsewhere{"0000:02:00.0", 0, 1, 1, 0, 1};
  const GraphicsAdapter unnamed{"Device 10de:2204", 8589934592, "0000:01:00.0"};

  const struct {
    const char* label;
    std::string library;
    FakeNvmlScript script;
    std::vector<GraphicsAdapter> adapters;
    std::string json;
    Flag flag;
  } cases[] = {
      {"no library",
       "/nonexistent/libnvidia-ml.so.1",
       {},
       {kIntel, kNvidia},
       "[" + kIntelOwn + "," + kNvidiaOwn + "]",
       Flag::unset},
      {"no start entry point",
       without_init().path,
       {0, 1, {nvidia_device()}},
       {kIntel, kNvidia},
       "[" + kIntelOwn + "," + kNvidiaOwn + "]",
       Flag::unset},
      {"start fails",
       full().path,
       {9, 1, {nvidia_device()}},
       {kIntel, kNvidia},
       "[" + kIntelOwn + "," + kNvidiaOwn + "]",
       Flag::unset},
      {"matched by bus, not by position",
       full().path,
       {0, 1, {nvidia_device()}},
       {kIntel, kNvidia, kSoftware},
       "[" + kIntelOwn + "," + kNvidiaFromNvml +
           R"(,{"name":"Basic Render Driver","total_memory":0,"used_memory":0,"usage":0.0,)"
           R"("is_nvidia":false}])",
       Flag::is_true},
      {"memory query fails",
       full().path,
       {0, 1, {memory_fails}},
       {kNvidia},
       R"([{"name":"NVIDIA Corporation GA102 [GeForce RTX 3090]","total_memory":8191,)"
       R"("used_memory":0,"usage":37.0,"is_nvidia":true}])",
       Flag::is_true},
      {"no memory entry point",
       without_memory_info().path,
       {0, 1, {nvidia_device()}},
       {kNvidia},
       R"([{"name":"NVIDIA Corporation GA102 [GeForce RTX 3090]","total_memory":8191,)"
       R"("used_memory":0,"usage":37.0,"is_nvidia":true}])",
       Flag::is_true},
      {"load query fails",
       full().path,
       {0, 1, {load_fails}},
       {kNvidia},
       R"([{"name":"NVIDIA Corporation GA102 [GeForce RTX 3090]","total_memory":24576,)"
       R"("used_memory":1024,"usage":0.0,"is_nvidia":true}])",
       Flag::is_true},
      {"library started, no device on the adapters' buses",
       full().path,
       {0, 1, {elsewhere}},
       {kIntel, kNvidia},
       "[" + kIntelOwn + "," + kNvidiaOwn + "]",
       Flag::is_false},
      {"library device without NVIDIA in the name",
       full().path,
       {0, 1, {nvidia_device()}},
       {unnamed},
       R"([{"name":"Device 10de:2204","total_memory":24576,"used_memory":1024,"usage":37.0,)"
       R"("is_nvidia":false}])",
       Flag::is_false},
      {"no adapters", full().path, {0, 1, {nvidia_device()}}, {}, "[]", Flag::unset},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    reset_is_nvidia_gpu_for_testing();
    for (auto& fake : fakes) fake.set_script(&c.script);
    EXPECT_EQ(json_of(list_gpus(c.adapters, c.library)), c.json);
    const bool set_true = is_nvidia_gpu();
    EXPECT_EQ(set_true, c.flag == Flag::is_true);
    if (c.flag != Flag::is_true) {
      EXPECT_EQ(flag_unset(), c.flag == Flag::unset);
    }
  }
}

TEST_F(GpuListTest, LibraryStartsAndShutsDownOncePerAdapter) {
  const FakeNvmlScript script{0, 1, {nvidia_device()}};
  full().set_script(&script);
  list_gpus({kIntel, kNvidia, kSoftware}, full().path);
  const FakeNvmlCounts counts = full().counts();
  EXPECT_EQ(counts.inits, 3);
  EXPECT_EQ(counts.shutdowns, 3);
  EXPECT_EQ(counts.running, 0);
}

TEST_F(GpuListTest, TheFirstListingThatStartsTheLibraryFixesTheFlag) {
  const FakeNvmlScript no_nvidia{0, 0, {}};
  const FakeNvmlScript with_nvidia{0, 1, {nvidia_device()}};
  full().set_script(&no_nvidia);
  list_gpus({kIntel}, full().path);
  full().set_script(&with_nvidia);
  EXPECT_EQ(json_of(list_gpus({kNvidia}, full().path)), "[" + kNvidiaFromNvml + "]");
  EXPECT_FALSE(is_nvidia_gpu());

  reset_is_nvidia_gpu_for_testing();
  list_gpus({kIntel, kNvidia}, full().path);  // an NVIDIA adapter after another one counts
  full().set_script(&no_nvidia);
  list_gpus({kIntel}, full().path);
  EXPECT_TRUE(is_nvidia_gpu());
}

class PciAdaptersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::path(::testing::TempDir()) / "pci-adapters";
    fs::remove_all(root);
    device("0000:01:00.0", "0x030000", "0x10de", "0x2204");
    device("0000:00:1f.3", "0x040300", "0x8086", "0xa348");  // audio
    device("10000:e1:00.0", "0x038000", "0x1002", "0x73bf");
    write("sys/bus/pci/devices/10000:e1:00.0/mem_info_vram_total", "17163091968\n");
    device("0000:00:02.0", "0x030000", "0x8086", "0x3e92");
    device("0000:03:00.0", "0x030200", "0x1234", "0x1111");
    device("0000:04:00.0", "0x030000", "0x10de", "0xffff");
    write("pci.ids",
          "# pci.ids fixture\n#\tcomment\n"
          "1002  Advanced Micro Devices, Inc. [AMD/ATI]\n"
          "\t2204  Not this vendor's device\n"
          "\t73bf  Navi 21 [Radeon RX 6800/6800 XT / 6900 XT]\r\n"
          "\t\t1002 0e3a  Radeon RX 6900 XT\n"
          "10de  NVIDIA Corporation\n"
          "\t1e04  TU102 [GeForce RTX 2080 Ti]\n"
          "\t\t10de 2204  A subsystem, not a device\n"
          "# a comment inside the vendor\n"
          "\t2204  GA102 [GeForce RTX 3090]\n"
          "110de  Not a vendor line\n"
          "8086  Intel Corporation\n"
          "\t3e92  CoffeeLake-S GT2 [UHD Graphics 630]\n"
          "\n"
          "C 03  Display controller\n");
  }
  void TearDown() override { fs::remove_all(root); }

  void write(const std::string& relative, const std::string& text) const {
    fs::create_directories((root / relative).parent_path());
    std::ofstream(root / relative, std::ios::binary) << text;
  }
  void device(const std::string& address, const std::string& device_class,
              const std::string& vendor, const std::string& id) const {
    const std::string dir = "sys/bus/pci/devices/" + address + "/";
    write(dir + "class", device_class + "\n");
    write(dir + "vendor", vendor + "\n");
    write(dir + "device", id + "\n");
  }
  static std::string describe(const std::vector<GraphicsAdapter>& adapters) {
    std::string text;
    for (const auto& a : adapters) {
      text += a.pci_bus_id + " " + std::to_string(a.dedicated_memory_bytes) + " " + a.name + "\n";
    }
    return text;
  }

  fs::path root;
};

TEST_F(PciAdaptersTest, DisplayDevicesInAddressOrderWithTheirNames) {
  EXPECT_EQ(describe(pci_display_adapters((root / "sys").string(), (root / "pci.ids").string())),
            "0000:00:02.0 0 Intel Corporation CoffeeLake-S GT2 [UHD Graphics 630]\n"
            "0000:01:00.0 0 NVIDIA Corporation GA102 [GeForce RTX 3090]\n"
            "0000:03:00.0 0 Device 1234:1111\n"
            "0000:04:00.0 0 NVIDIA Corporation Device ffff\n"
            "10000:e1:00.0 17163091968 Advanced Micro Devices, Inc. [AMD/ATI] Navi 21 "
            "[Radeon RX 6800/6800 XT / 6900 XT]\n");
  EXPECT_EQ(describe(pci_display_adapters((root / "sys").string(), (root / "none").string()))
                .substr(0, 31),
            "0000:00:02.0 0 Device 8086:3e92");
  EXPECT_TRUE(pci_display_adapters((root / "none").string(), (root / "pci.ids").string()).empty());
}

TEST(GpuInfoCommandTest, ListsThisMachinesDisplayAdapters) {
  CommandTable table;
  add_system_info_commands(table);
  CommandRuntime runtime;
  Dispatcher dispatcher(std::move(table), std::make_shared<ManagedState>(), runtime);
  const auto listed =
      nlohmann::ordered_json::parse(testing::call_command(dispatcher, "get_all_gpu_info"));
  ASSERT_TRUE(listed.is_array());
  EXPECT_EQ(listed.size(), pci_display_adapters("/sys", "/usr/share/misc/pci.ids").size());
  for (const auto& gpu : listed) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : gpu.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "total_memory", "used_memory", "usage",
                                              "is_nvidia"}));
  }
}

}  // namespace
}  // namespace kelu
