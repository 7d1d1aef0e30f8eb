// The GPU list on Wine: DXGI lists Wine's adapter (under Xvfb), there is no NVIDIA management
// library, and one planted beside the program is never loaded.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/nvidia_gpu_flag.hpp"
#include "platform/shared_library.hpp"
#include "platform/win32.text.hpp"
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
