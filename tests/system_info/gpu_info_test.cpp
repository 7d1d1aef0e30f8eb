/*
 * Tests how graphics adapters are listed, paired with the devices NVML reports and turned into
 * JSON. The pairing is tried first on plain lists, then through list_gpus with fake NVML libraries
 * whose answers are set by a script before a listing runs. Those listings also set a process-wide
 * NVIDIA flag that keeps its first value, so the tests reset it around their work and the order of
 * listings matters. The PCI tests build a small sysfs tree and a pci.ids file to check which
 * adapters are found and how they are named. The last test sends the real command through a
 * dispatcher on the machine at hand.
 */
#include "system_info/gpu_info.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "fake_nvml/fake_nvml.hpp"
#include "platform/nvidia_gpu_flag.hpp"
#include "platform/shared_library.hpp"
#include "support/command_call.hpp"
#include "support/test_folder.hpp"
#include "system_info/linux.pci_adapters.hpp"
#include "system_info/system_info_commands.hpp"

namespace kelu {
namespace {

namespace fs = std::filesystem;

PciLocation place(std::uint32_t bus) { return PciLocation{0, bus, 0, 0}; }

// 134217728 bytes are 128 MiB, the total_memory in kIntelOwn. The third id packs the subsystem's
// device number into the high half and its vendor into the low half: 0x8694 and 0x1028.
const GraphicsAdapter kIntel{"Intel Corporation UHD Graphics 630", 134217728,
                             PciLocation{0, 0, 2, 0}, PciIds{0x8086, 0x3e92, 0x86941028}};
// One byte short of 8 GiB, so the expected 8191 shows that bytes are cut down to whole MiB and not
// rounded.
const GraphicsAdapter kNvidia{"NVIDIA Corporation GA102 [GeForce RTX 3090]", 8589934591, place(1),
                              PciIds{0x10de, 0x2204, 0x147d10de}};
// With neither place nor ids, this adapter can be paired with a library device by position alone.
const GraphicsAdapter kSoftware{"Basic Render Driver", 0, std::nullopt, std::nullopt};

// NVML's view: the NVIDIA adapter (its bus with an eight-digit domain), 24 GiB with 1 GiB (and a
// byte short of another MiB) in use.
FakeNvmlDevice nvidia_device() {
  return {.pci_info_status = 0,
          .pci_bus_id = "00000000:01:00.0",
          .pci_device_id = 0x220410de,
          .pci_subsystem_id = 0x147d10de,
          .memory_status = 0,
          .total_bytes = 25769803776,
          .used_bytes = 1074790399,
          .utilization_status = 0,
          .gpu_percent = 37};
}

// The JSON of an adapter that no library device was found for: its own name and memory, with no
// use or load. is_nvidia stays false even for the NVIDIA card in kNvidiaOwn, because it is set
// just where a device matched.
const std::string kIntelOwn =
    R"({"name":"Intel Corporation UHD Graphics 630","total_memory":128,"used_memory":0,)"
    R"("usage":0.0,"is_nvidia":false})";
const std::string kNvidiaOwn =
    R"({"name":"NVIDIA Corporation GA102 [GeForce RTX 3090]","total_memory":8191,)"
    R"("used_memory":0,"usage":0.0,"is_nvidia":false})";
// 25769803776 bytes are 24576 MiB, and 1074790399 bytes are one short of 1025 MiB, which gives
// 1024. The name still comes from the adapter.
const std::string kNvidiaFromNvml =
    R"({"name":"NVIDIA Corporation GA102 [GeForce RTX 3090]","total_memory":24576,)"
    R"("used_memory":1024,"usage":37.0,"is_nvidia":true})";
const std::string kSoftwareOwn =
    R"({"name":"Basic Render Driver","total_memory":0,"used_memory":0,"usage":0.0,)"
    R"("is_nvidia":false})";

// Place is compared when both sides have one and then decides alone; ids come next, and position
// serves when one side tells nothing. A missing domain matches any domain, so no_domain on bus 1
// passes over the device on bus 2 and finds index 1.
TEST(LibraryDeviceOfTest, MatchedByWhatBothTell) {
  const LibraryDevice nvidia{place(1), kNvidia.pci_ids};
  const LibraryDevice nvidia_elsewhere{place(2), kNvidia.pci_ids};
  const LibraryDevice silent{};
  GraphicsAdapter unplaced = kNvidia;  // as DXGI gives it where the device list has no place
  unplaced.pci_location.reset();
  GraphicsAdapter unplaced_intel = kIntel;
  unplaced_intel.pci_location.reset();
  GraphicsAdapter no_domain = kNvidia;  // as Windows' device properties give it
  no_domain.pci_location->domain.reset();
  GraphicsAdapter other_domain = kNvidia;
  other_domain.pci_location->domain = 1;
  // Copied from unplaced so that the ids decide. Vendor and device still agree, and the subsystem
  // alone tells the cards apart.
  GraphicsAdapter other_card = unplaced;
  other_card.pci_ids->subsystem = 0x38821462;
  using Found = std::vector<std::optional<std::size_t>>;

  const struct {
    const char* label;
    std::vector<GraphicsAdapter> adapters;
    std::vector<LibraryDevice> devices;
    Found found;
  } cases[] = {
      {"by place, not by position", {kIntel, kNvidia, kSoftware}, {nvidia}, {{}, 0, {}}},
      {"the place decides, not the ids", {kNvidia}, {nvidia_elsewhere}, {{}}},
      {"a place without a domain", {no_domain}, {nvidia_elsewhere, nvidia}, {1}},
      {"another domain", {other_domain}, {nvidia}, {{}}},
      {"by ids where the adapter has no place", {kIntel, unplaced}, {nvidia_elsewhere}, {{}, 0}},
      {"another subsystem is another card", {other_card}, {nvidia}, {{}}},
      {"identical cards in the order both list them",
       {kIntel, unplaced, unplaced_intel, unplaced},
       {silent, nvidia_elsewhere, nvidia},
       {{}, 1, {}, 2}},
      {"more identical adapters than devices", {unplaced, unplaced}, {nvidia}, {0, {}}},
      {"a library that tells nothing: the position",
       {kIntel, kNvidia, kSoftware},
       {silent, silent},
       {0, 1, {}}},
      {"an adapter that tells nothing: the position", {kSoftware, kSoftware}, {nvidia}, {0, {}}},
      {"no devices", {kNvidia}, {}, {{}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Found found;
    // The whole adapter list goes in with the index because identical cards are paired by rank. In
    // the case with two unplaced NVIDIA cards at indexes 1 and 3, the first takes device 1 and the
    // second device 2, while the silent device 0 is passed over.
    for (std::size_t i = 0; i < c.adapters.size(); ++i) {
      found.push_back(library_device_of(c.adapters, i, c.devices));
    }
    EXPECT_EQ(found, c.found);
  }
}

// The fake libraries, kept loaded by the test so that their scripts outlive each listing's
// own load and unload.
class GpuListTest : public ::testing::Test {
 protected:
  // The two function pointers lead into the loaded library, so they are valid just as long as the
  // library member is held.
  struct Fake {
    std::string path;
    std::unique_ptr<SharedLibrary> library;
    FakeNvmlSetScriptFn set_script = nullptr;
    FakeNvmlCountsFn counts = nullptr;
  };

  void SetUp() override {
    // The order matters: full(), without_init() and without_memory_info() pick their fake by its
    // index in this list.
    for (const char* path : {FAKE_NVML, FAKE_NVML_WITHOUT_INIT, FAKE_NVML_WITHOUT_MEMORY_INFO}) {
      Fake fake{path, SharedLibrary::open(path)};
      ASSERT_TRUE(fake.library) << path;
      fake.set_script = fake.library->function<FakeNvmlSetScriptFn>("fake_nvml_set_script");
      fake.counts = fake.library->function<FakeNvmlCountsFn>("fake_nvml_counts");
      ASSERT_TRUE(fake.set_script && fake.counts);
      fakes.push_back(std::move(fake));
    }
    // The flag belongs to the process, so a value left by an earlier test would decide this one.
    // TearDown clears it again for the tests that follow.
    reset_is_nvidia_gpu_for_testing();
  }
  void TearDown() override { reset_is_nvidia_gpu_for_testing(); }

  Fake& full() { return fakes[0]; }
  Fake& without_init() { return fakes[1]; }
  Fake& without_memory_info() { return fakes[2]; }

  // Whether the flag is still unset: a listing that finds an NVIDIA adapter sets only an unset
  // flag to true.
  bool flag_unset() {
    // This listing can itself set the flag, and it replaces the full fake's script and counts, so
    // it must come after the checks that need them. A flag that is already true also gives true
    // here, so callers have to rule that out first.
    const FakeNvmlScript script{0, 1, {nvidia_device()}};
    full().set_script(&script);
    list_gpus({kNvidia}, full().path);
    return is_nvidia_gpu();
  }

  std::vector<Fake> fakes;
};

std::string json_of(const std::vector<GpuInfo>& gpus) { return gpu_list_json(gpus).dump(); }

TEST_F(GpuListTest, FiguresComeFromTheLibraryDeviceThatIsTheAdapter) {
  // is_nvidia_gpu() returns a plain bool, so unset and fixed at false look alike. They are kept
  // apart here because a later listing can still change the first but not the second.
  enum class Flag { unset, is_false, is_true };
  FakeNvmlDevice memory_fails = nvidia_device();
  memory_fails.memory_status = 3;
  FakeNvmlDevice load_fails = nvidia_device();
  load_fails.utilization_status = 999;
  FakeNvmlDevice elsewhere = nvidia_device();
  // Bus 2 instead of 1 with the same ids: this device misses kNvidia, which has a place, but still
  // matches the adapter without one.
  elsewhere.pci_bus_id = "00000000:02:00.0";
  FakeNvmlDevice no_record = nvidia_device();
  no_record.pci_info_status = 3;
  FakeNvmlDevice other_card = nvidia_device();
  // The high half is the device id, so this is 0x2206 against the adapter's 0x2204, from the same
  // vendor.
  other_card.pci_device_id = 0x220610de;
  // Without pci.ids the system names the card by its ids alone.
  GraphicsAdapter unnamed = kNvidia;
  // With no NVIDIA in the name, is_nvidia has to come from the vendor id 0x10de.
  unnamed.name = "Device 10de:2204";
  GraphicsAdapter unplaced = kNvidia;
  unplaced.pci_location.reset();

  const struct {
    const char* label;
    std::string library;
    FakeNvmlScript script;
    std::vector<GraphicsAdapter> adapters;
    std::string json;
    // What this listing leaves in the process-wide flag. It follows the matched adapter, not the
    // library: where Intel gets the device by position, the flag is fixed at false although the
    // library answered.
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
       "[" + kIntelOwn + "," + kNvidiaFromNvml + "," + kSoftwareOwn + "]",
       Flag::is_true},
      {"matched by ids where the adapter has no place",
       full().path,
       {0, 1, {elsewhere}},
       {kIntel, unplaced},
       "[" + kIntelOwn + "," + kNvidiaFromNvml + "]",
       Flag::is_true},
      {"other ids leave the adapter alone",
       full().path,
       {0, 1, {other_card}},
       {unplaced},
       "[" + kNvidiaOwn + "]",
       Flag::unset},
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
       Flag::unset},
      {"no PCI records: the library's device at the adapter's position",
       full().path,
       {0, 1, {no_record}},
       {kIntel, kNvidia},
       R"([{"name":"Intel Corporation UHD Graphics 630","total_memory":24576,"used_memory":1024,)"
       R"("usage":37.0,"is_nvidia":false},)" +
           kNvidiaOwn + "]",
       Flag::is_false},
      {"NVIDIA's vendor id without NVIDIA in the name",
       full().path,
       {0, 1, {nvidia_device()}},
       {unnamed},
       R"([{"name":"Device 10de:2204","total_memory":24576,"used_memory":1024,"usage":37.0,)"
       R"("is_nvidia":true}])",
       Flag::is_true},
      {"no adapters", full().path, {0, 1, {nvidia_device()}}, {}, "[]", Flag::unset},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Without this the first case that matches a device would fix the flag for all later ones.
    reset_is_nvidia_gpu_for_testing();
    // All the fakes get the script, so the case's library path alone decides which build answers.
    // The path that does not exist loads none of them.
    for (auto& fake : fakes) fake.set_script(&c.script);
    EXPECT_EQ(json_of(list_gpus(c.adapters, c.library)), c.json);
    // Read before flag_unset(), whose own listing may turn the flag to true.
    const bool set_true = is_nvidia_gpu();
    EXPECT_EQ(set_true, c.flag == Flag::is_true);
    // Skipped for true, since flag_unset() could not tell an earlier true from its own. For the
    // others it gives true if the flag was still open and false if it was fixed at false.
    if (c.flag != Flag::is_true) {
      EXPECT_EQ(flag_unset(), c.flag == Flag::unset);
    }
  }
}

// Three adapters give three starts and three shutdowns, although just one of them has a device.
// Setting the script zeroed the counts, and the test's own hold on the library keeps them readable
// after the listing has let go of it. A running count of 0 shows that the starts and shutdowns
// balance.
TEST_F(GpuListTest, LibraryStartsAndShutsDownOncePerAdapter) {
  const FakeNvmlScript script{0, 1, {nvidia_device()}};
  full().set_script(&script);
  list_gpus({kIntel, kNvidia, kSoftware}, full().path);
  const FakeNvmlCounts counts = full().counts();
  EXPECT_EQ(counts.inits, 3);
  EXPECT_EQ(counts.shutdowns, 3);
  EXPECT_EQ(counts.running, 0);
}

TEST_F(GpuListTest, TheFirstListingThatMatchesFixesTheFlag) {
  const FakeNvmlScript no_devices{0, 0, {}};
  const FakeNvmlScript with_nvidia{0, 1, {nvidia_device()}};
  FakeNvmlDevice no_record = nvidia_device();
  no_record.pci_info_status = 3;
  // Without a PCI record the device goes to the adapter at the same position. In a list that
  // starts with kIntel, the first match is therefore not an NVIDIA adapter.
  const FakeNvmlScript by_position{0, 1, {no_record}};

  // The library starts but is no adapter: the flag waits for a listing that matches.
  full().set_script(&no_devices);
  list_gpus({kIntel}, full().path);
  full().set_script(&with_nvidia);
  // A device is present now, but its place on bus 1 does not fit the Intel adapter, so this
  // listing must leave the flag open as well.
  list_gpus({kIntel}, full().path);
  EXPECT_EQ(json_of(list_gpus({kIntel, kNvidia}, full().path)),
            "[" + kIntelOwn + "," + kNvidiaFromNvml + "]");
  EXPECT_TRUE(is_nvidia_gpu());
  full().set_script(&no_devices);
  // A listing without any match must not take a true flag back.
  list_gpus({kIntel}, full().path);
  EXPECT_TRUE(is_nvidia_gpu());

  // A first match that is no NVIDIA adapter fixes it false.
  reset_is_nvidia_gpu_for_testing();
  full().set_script(&by_position);
  list_gpus({kIntel, kNvidia}, full().path);
  full().set_script(&with_nvidia);
  // The adapter's own is_nvidia is worked out anew in each listing and is true here, while the
  // process-wide flag keeps the false of the listing before.
  EXPECT_EQ(json_of(list_gpus({kNvidia}, full().path)), "[" + kNvidiaFromNvml + "]");
  EXPECT_FALSE(is_nvidia_gpu());
}

class PciAdaptersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = test_folder("pci-adapters");
    fs::remove_all(root);
    // The devices are written out of address order, so the sorted result cannot come from the
    // order of creation. Most have no subsystem files, and their subsystem id must then read as
    // zero.
    device("0000:01:00.0", "0x030000", "0x10de", "0x2204");
    write("sys/bus/pci/devices/0000:01:00.0/subsystem_vendor", "0x1462\n");
    write("sys/bus/pci/devices/0000:01:00.0/subsystem_device", "0x3882\n");
    device("0000:00:1f.3", "0x040300", "0x8086", "0xa348");  // audio
    // A five-digit domain has to be read in full and sorted as a number, which puts it last. Its
    // class 0x0380 counts as a display device just as 0x0300 and 0x0302 do, for the class byte 03
    // is what they share.
    device("10000:e1:00.0", "0x038000", "0x1002", "0x73bf");
    write("sys/bus/pci/devices/10000:e1:00.0/mem_info_vram_total", "17163091968\n");
    device("0000:00:02.0", "0x030000", "0x8086", "0x3e92");
    // Vendor 1234 is not in the pci.ids text below, so the name falls back to both ids. The next
    // device has a known vendor but an unknown id and keeps the vendor's name in front of "Device
    // ffff".
    device("0000:03:00.0", "0x030200", "0x1234", "0x1111");
    device("0000:04:00.0", "0x030000", "0x10de", "0xffff");
    // The text holds near misses for 10de:2204: the same device id under vendor 1002, a subsystem
    // line with two tabs, and a line starting with 110de. The comment inside the 10de block must
    // not end that block, and the carriage return after the Navi 21 line must not reach the name.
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
    // Creates the parents on each call, so files can be written in any order, even right after
    // SetUp has removed the root.
    fs::create_directories((root / relative).parent_path());
    std::ofstream(root / relative, std::ios::binary) << text;
  }
  void device(const std::string& address, const std::string& device_class,
              const std::string& vendor, const std::string& id) const {
    // The trailing newlines copy how sysfs ends its values, so the reader has to cope with them.
    const std::string dir = "sys/bus/pci/devices/" + address + "/";
    write(dir + "class", device_class + "\n");
    write(dir + "vendor", vendor + "\n");
    write(dir + "device", id + "\n");
  }
  // Gives one line per adapter, so that a mismatch shows the whole list. Place and ids are read
  // without a check, so each adapter passed in must have both; a missing domain is printed as
  // ffff.
  static std::string describe(const std::vector<GraphicsAdapter>& adapters) {
    std::string text;
    for (const auto& a : adapters) {
      char place[48];
      std::snprintf(place, sizeof place, "%04x:%02x:%02x.%x %04x:%04x:%08x",
                    a.pci_location->domain.value_or(0xffff), a.pci_location->bus,
                    a.pci_location->device, a.pci_location->function, a.pci_ids->vendor,
                    a.pci_ids->device, a.pci_ids->subsystem);
      text += place + (" " + std::to_string(a.dedicated_memory_bytes) + " " + a.name + "\n");
    }
    return text;
  }

  fs::path root;
};

TEST_F(PciAdaptersTest, DisplayDevicesInAddressOrderWithTheirNames) {
  // Five of the six devices appear, without the audio one. 01:00.0 shows 38821462, put together
  // from subsystem device 0x3882 and vendor 0x1462, and the memory figure is 0 where there is no
  // mem_info_vram_total file.
  EXPECT_EQ(describe(pci_display_adapters((root / "sys").string(), (root / "pci.ids").string())),
            "0000:00:02.0 8086:3e92:00000000 0 Intel Corporation CoffeeLake-S GT2 [UHD Graphics "
            "630]\n"
            "0000:01:00.0 10de:2204:38821462 0 NVIDIA Corporation GA102 [GeForce RTX 3090]\n"
            "0000:03:00.0 1234:1111:00000000 0 Device 1234:1111\n"
            "0000:04:00.0 10de:ffff:00000000 0 NVIDIA Corporation Device ffff\n"
            "10000:e1:00.0 1002:73bf:00000000 17163091968 Advanced Micro Devices, Inc. [AMD/ATI] "
            "Navi 21 [Radeon RX 6800/6800 XT / 6900 XT]\n");
  // A pci.ids file that cannot be found costs the names but not the adapters. The first 50
  // characters are exactly the first line without its newline.
  EXPECT_EQ(describe(pci_display_adapters((root / "sys").string(), (root / "none").string()))
                .substr(0, 50),
            "0000:00:02.0 8086:3e92:00000000 0 Device 8086:3e92");
  // A missing sysfs tree gives an empty list and no error.
  EXPECT_TRUE(pci_display_adapters((root / "none").string(), (root / "pci.ids").string()).empty());
}

TEST(GpuInfoCommandTest, ListsThisMachinesDisplayAdapters) {
  CommandTable table;
  add_system_info_commands(table);
  CommandRuntime runtime;
  Dispatcher dispatcher(std::move(table), std::make_shared<ManagedState>(), runtime);
  // The ordered JSON type keeps the keys as they were sent, which the check of their order below
  // depends on; the default type would sort them.
  const auto listed =
      nlohmann::ordered_json::parse(testing::call_command(dispatcher, "get_all_gpu_info"));
  ASSERT_TRUE(listed.is_array());
  // The hardware differs between machines, so the expected count comes from a direct scan, and of
  // the entries just the keys are checked. On a machine without display adapters both sides are 0
  // and the loop does not run.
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
