#include "docker/desktop/docker_settings_path.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/test_folder.hpp"

namespace kelu {
namespace {

TEST(DockerSettingsPathTest, SettingsJsonWhenAnEntryExistsElseSettingsStore) {
  const auto home = test_folder("docker-settings-home");
  std::filesystem::remove_all(home);
  const auto folder = home / ".docker/desktop";
  EXPECT_EQ(docker_settings_path(home.string()), (folder / "settings-store.json").string());

  std::filesystem::create_directories(folder);
  std::filesystem::create_symlink("missing-target", folder / "settings.json");  // any entry counts
  EXPECT_EQ(docker_settings_path(home.string()), (folder / "settings.json").string());
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace kelu
