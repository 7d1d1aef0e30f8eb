// The GPU list on Wine: DXGI lists Wine's adapter (under Xvfb); without the NVIDIA management
// library it keeps its own figures, a fake library (built in the test tree) whose device has the
// adapter's ids gives it that device's figures, and one planted beside the program is never
// loaded.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/nvidia_gpu_flag.hpp"
#include "platform/shared_library.hpp"
#include "platform/win32.text.hpp"
#include "system_info/fake_nvml/fake_nvml.hpp"
#include "system_info/gpu_info.hpp"
#include "system_info/win32.dxgi_adapters.hpp"

namespace kelu {
namespace {

namespace fs = std::filesystem;

// The description up to its terminator. Wine fills the rest of the 128 units with leftovers of
// its own, which differ from call to call (Windows zero-fills them).
std::string visible_name(const std::string& name) { return name.substr(0, name.find('\0')); }

TEST(Win32GpuTest, DxgiListsWinesAdapter) {
  const auto adapters = dxgi_adapters();
  ASSERT_FALSE(adapters.empty()) << "DXGI listed no adapter (is DISPLAY set?)";
  for (const auto& adapter : adapters) {
    EXPECT_NE(visible_name(adapter.name), "");
    EXPECT_FALSE(adapter.name.ends_with('\0'));
  }
  // A second listing, on a thread whose COM is already initialised, gives the same adapters.
  const auto again = dxgi_adapters();
  ASSERT_EQ(again.size(), adapters.size());
  for (std::size_t i = 0; i < again.size(); ++i) {
    EXPECT_EQ(visible_name(again[i].name), visible_name(adapters[i].name));
  }
}

TEST(Win32GpuTest, WithoutTheManagementLibraryAdaptersKeepTheirDxgiFigures) {
  reset_is_nvidia_gpu_for_testing();
  const auto adapters = dxgi_adapters();
  const auto gpus = get_all_gpu_info();
  ASSERT_EQ(gpus.size(), adapters.size());
  for (std::size_t i = 0; i < gpus.size(); ++i) {
    EXPECT_EQ(visible_name(gpus[i].name), visible_name(adapters[i].name));
    EXPECT_EQ(gpus[i].total_memory, adapters[i].dedicated_memory_bytes >> 20);
    EXPECT_EQ(gpus[i].used_memory, 0u);
    EXPECT_EQ(gpus[i].usage, 0.0);
    EXPECT_FALSE(gpus[i].is_nvidia);
  }
  // The flag is still unset: the first write after the listing is the one that counts.
  set_is_nvidia_gpu_once(true);
  EXPECT_TRUE(is_nvidia_gpu());
  reset_is_nvidia_gpu_for_testing();
}

// Wine's adapter beside a fake library whose one device has the adapter's ids and PCI place (Wine's
// device list gives none) or, with `other_card`, another device id: 24 GiB with 1 GiB in use and
// a load of 37 per cent.
std::vector<GpuInfo> listed_with_fake_library(const GraphicsAdapter& adapter, bool other_card) {
  const std::string fake = win32::narrow(fs::absolute(FAKE_NVML).wstring());
  const auto library = SharedLibrary::open(fake);
  EXPECT_NE(library, nullptr);
  if (library == nullptr) return {};
  const auto set_script = library->function<FakeNvmlSetScriptFn>("fake_nvml_set_script");
  const PciLocation place = adapter.pci_location.value_or(PciLocation{0, 1, 0, 0});
  char bus_id[32];
  std::snprintf(bus_id, sizeof bus_id, "%08x:%02x:%02x.%x", place.domain.value_or(0), place.bus,
                place.device, place.function);
  const PciIds ids = adapter.pci_ids.value_or(PciIds{});
  const unsigned device_id = other_card ? ids.device ^ 1u : ids.device;
  const FakeNvmlScript script{0,
                              1,
                              {{.pci_info_status = 0,
                                .pci_bus_id = bus_id,
                                .pci_device_id = device_id << 16 | ids.vendor,
                                .pci_subsystem_id = ids.subsystem,
                                .memory_status = 0,
                                .total_bytes = 25769803776,
                                .used_bytes = 1074790399,
                                .utilization_status = 0,
                                .gpu_percent = 37}}};
  set_script(&script);
  return list_gpus({adapter}, fake);
}

TEST(Win32GpuTest, TheLibraryDeviceWithTheAdaptersIdsGivesItsFigures) {
  const auto adapters = dxgi_adapters();
  ASSERT_FALSE(adapters.empty()) << "DXGI listed no adapter (is DISPLAY set?)";
  const GraphicsAdapter& adapter = adapters[0];
  ASSERT_TRUE(adapter.pci_ids.has_value());
  // Wine's emulated adapter is an NVIDIA card.
  ASSERT_EQ(adapter.pci_ids->vendor, kNvidiaVendorId) << visible_name(adapter.name);

  reset_is_nvidia_gpu_for_testing();
  const auto matched = listed_with_fake_library(adapter, false);
  ASSERT_EQ(matched.size(), 1u);
  EXPECT_EQ(matched[0].total_memory, 24576u);
  EXPECT_EQ(matched[0].used_memory, 1024u);
  EXPECT_EQ(matched[0].usage, 37.0);
  EXPECT_TRUE(matched[0].is_nvidia);
  EXPECT_TRUE(is_nvidia_gpu());

  reset_is_nvidia_gpu_for_testing();
  const auto other = listed_with_fake_library(adapter, true);
  ASSERT_EQ(other.size(), 1u);
  EXPECT_EQ(other[0].total_memory, adapter.dedicated_memory_bytes >> 20);
  EXPECT_EQ(other[0].used_memory, 0u);
  EXPECT_EQ(other[0].usage, 0.0);
  EXPECT_FALSE(other[0].is_nvidia);
  // Still unset: the first write after the listing is the one that counts.
  set_is_nvidia_gpu_once(true);
  EXPECT_TRUE(is_nvidia_gpu());
  reset_is_nvidia_gpu_for_testing();
}

TEST(Win32GpuTest, ALibraryBesideTheProgramIsNotLoadedInPlaceOfTheSystemOne) {
  wchar_t own_path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, own_path, MAX_PATH), 0u);
  const fs::path planted = fs::path(own_path).parent_path() / "nvml.dll";
  fs::copy_file(FAKE_NVML, planted, fs::copy_options::overwrite_existing);
  const fs::path previous_folder = fs::current_path();
  fs::current_path(planted.parent_path());

  EXPECT_EQ(SharedLibrary::open("nvml.dll"), nullptr);
  // By its full path the same file loads, so the refusal above is the search rule's.
  EXPECT_NE(SharedLibrary::open(win32::narrow(planted.wstring())), nullptr);

  fs::current_path(previous_folder);
  std::error_code ignored;
  fs::remove(planted, ignored);
}

}  // namespace
}  // namespace kelu
