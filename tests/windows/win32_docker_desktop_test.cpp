// Docker Desktop on Windows through the real registry and process creation: the uninstall
// key's install location decides whether it is installed and which program starts.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "docker/desktop/docker_desktop.hpp"
#include "docker/desktop/docker_settings_path.hpp"
#include "docker/desktop/registry_docker_desktop.hpp"
#include "platform/home_folder.hpp"
#include "platform/win32.text.hpp"
#include "support/test_folder.hpp"

namespace kelu::docker {
namespace {

namespace fs = std::filesystem;

// Writes the uninstall key for the test's time and removes it afterwards.
class UninstallKey {
 public:
  explicit UninstallKey(const std::wstring& location) {
    const std::wstring path = win32::wide(kDockerDesktopUninstallKey);
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key_, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key_, L"InstallLocation", 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(location.c_str()),
                   static_cast<DWORD>((location.size() + 1) * sizeof(wchar_t)));
  }
  ~UninstallKey() {
    RegCloseKey(key_);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, win32::wide(kDockerDesktopUninstallKey).c_str());
  }

 private:
  HKEY key_ = nullptr;
};

TEST(Win32DockerDesktopTest, InstalledAndStartedFromTheUninstallKey) {
  EXPECT_FALSE(platform_docker_desktop()->installed());
  EXPECT_EQ(platform_docker_desktop()->start().error(), "Docker Desktop not found in registry");

  // The folder of an earlier run may still be there: the program it started held it open.
  const fs::path folder = test_folder("docker-desktop");
  fs::remove_all(folder);
  fs::create_directories(folder);
  {
    const UninstallKey key(folder.wstring());
    const auto desktop = platform_docker_desktop();
    EXPECT_TRUE(desktop->installed());

    // No program in the folder: the system's own text for a missing file.
    const auto missing = desktop->start();
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().starts_with("Failed to start Docker: ")) << missing.error();
    EXPECT_TRUE(missing.error().ends_with(" (os error 2)")) << missing.error();

    // A real program under the name: it is started and not waited for.
    wchar_t system_folder[MAX_PATH];
    ASSERT_GT(GetSystemDirectoryW(system_folder, MAX_PATH), 0u);
    fs::copy_file(fs::path(system_folder) / "hostname.exe", folder / "Docker Desktop.exe",
                  fs::copy_options::overwrite_existing);
    const auto started = desktop->start();
    EXPECT_TRUE(started.ok()) << started.error();
  }
  EXPECT_FALSE(platform_docker_desktop()->installed());
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

TEST(Win32DockerDesktopTest, TheSettingsFileIsInTheRoamingDockerFolder) {
  const fs::path home = test_folder("home");
  const std::string folder = win32::narrow(home.wstring()) + "\\AppData\\Roaming\\Docker\\";
  EXPECT_EQ(docker_settings_path(win32::narrow(home.wstring())), folder + "settings-store.json");
  // Any entry of that name counts, a folder too.
  fs::create_directories(fs::path(win32::wide(folder + "settings.json")));
  EXPECT_EQ(docker_settings_path(win32::narrow(home.wstring())), folder + "settings.json");
  std::error_code ignored;
  fs::remove_all(home, ignored);
}

TEST(Win32DockerDesktopTest, TheProfileFolderIsTheHomeFolder) {
  const auto profile = profile_folder();
  const auto home = home_folder();
  ASSERT_TRUE(profile.ok() && home.ok());
  EXPECT_EQ(*profile, *home);
}

}  // namespace
}  // namespace kelu::docker
