/*
 * Tests three lookups: the drive that Docker Desktop's settings put its data on, the free bytes of
 * a drive, and the Docker engine's data root. The fixture starts from an emptied folder with a
 * made-up home inside it. Its helpers write settings and engine files there, and docker_data_drive
 * and engine_data_root read them back from the paths they are given. The settings folder has to
 * exist before a settings file is written, because an ofstream creates no directories, so SetUp
 * makes it. drive_free_bytes needs no files and is tested on a list of disks passed in.
 */
#include "system_info/docker_data_location.hpp"

#include "docker/desktop/docker_settings_path.hpp"
#include "platform/open_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "support/test_folder.hpp"

namespace kelu {
namespace {

namespace fs = std::filesystem;

class DockerDataLocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = test_folder("docker-data");
    fs::remove_all(root);
    fs::create_directories(settings_folder());
  }
  void TearDown() override { fs::remove_all(root); }

  fs::path home() const { return root / "home"; }
  // Docker Desktop's settings folder under home(), as this platform names it.
  fs::path settings_folder() const {
    return fs::path(docker_settings_path(home().string())).parent_path();
  }
  // Writes Docker Desktop's settings file, or removes it for nullopt.
  void desktop_settings(const std::optional<std::string>& text) const {
    const auto file = settings_folder() / "settings-store.json";
    fs::remove(file);
    if (text) std::ofstream(file, std::ios::binary) << *text;
  }
  std::string engine_config(const std::string& text) const {
    const auto file = root / "daemon.json";
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
  }

  fs::path root;
};

// The answer is the first whole UTF-8 character of CustomWslDistroDir. Valid JSON without that
// key, even an array or a string, gives "C", while a missing file, text that does not parse or a
// value that is no string gives "". An empty value gives one NUL byte, which std::string
// comparison keeps apart from "".
TEST_F(DockerDataLocationTest, DriveTextFromTheDesktopSettings) {
  const struct {
    std::optional<std::string> settings;
    std::string drive;
  } cases[] = {
      {R"({"CustomWslDistroDir":"D:\\DockerData"})", "D"},
      {std::nullopt, ""},
      {R"({"other":1})", "C"},
      {"{}", "C"},
      {"[1]", "C"},
      {R"("text")", "C"},
      {R"({"CustomWslDistroDir":5})", ""},
      {R"({"CustomWslDistroDir":null})", ""},
      {R"({"CustomWslDistroDir":""})", std::string(1, '\0')},
      {"{\"CustomWslDistroDir\":\"\xC3\x84:\\\\x\"}", "\xC3\x84"},  // two-byte character
      {"{\"CustomWslDistroDir\":\"\xF0\x9F\x90\xB3 data\"}", "\xF0\x9F\x90\xB3"},  // four bytes
      {"{\"CustomWslDistroDir\":\"\\u00e9\"}", "\xC3\xA9"},
      {"not json", ""},
      {"{\"CustomWslDistroDir\":\"D:\\\\\xFF\"}", ""},           // not UTF-8
      {"\xEF\xBB\xBF{\"CustomWslDistroDir\":\"D:\\\\x\"}", ""},  // byte order mark
      {R"({"CustomWslDistroDir":"E:\\x"} trailing)", ""},
  };
  for (const auto& c : cases) {
    desktop_settings(c.settings);
    EXPECT_EQ(docker_data_drive(home().string()), c.drive) << c.settings.value_or("(no file)");
  }
}

// A profile folder such as "C:\Users\Zoë" on Windows, where a path given to the system in its
// code page would name another folder.
TEST_F(DockerDataLocationTest, SettingsUnderAFolderNamedWithOtherLetters) {
  const auto path_of = [](const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
  };
  // Home is passed as UTF-8 bytes, and the path that comes back is decoded as UTF-8 too, so the
  // test writes to exactly the file the lookup must open.
  const std::string home =
      utf8_path(root / path_of("Zo\xC3\xAB \xC5\x81ukasz \xE6\x9D\xB1\xE4\xBA\xAC"));
  const fs::path settings = path_of(docker_settings_path(home));
  fs::create_directories(settings.parent_path());
  std::ofstream(settings, std::ios::binary) << R"({"CustomWslDistroDir":"D:\\DockerData"})";
  EXPECT_EQ(docker_data_drive(home), "D");
}

TEST_F(DockerDataLocationTest, SettingsJsonWinsOverSettingsStore) {
  desktop_settings(R"({"CustomWslDistroDir":"E:\\x"})");
  std::ofstream(settings_folder() / "settings.json") << R"({"CustomWslDistroDir":"F:\\y"})";
  EXPECT_EQ(docker_data_drive(home().string()), "F");
}

// A drive matches its root and nothing deeper: "D" gives 3 from "D:\", not 4 from "D:\Data\", and
// "E" gives 0 because it appears just as a folder mount. Letter case counts, so "c" finds nothing.
// An empty drive text takes the first entry's figure, here 1, or 0 when the list is empty.
TEST(DriveFreeBytesTest, ChoosesTheDriveRootNeverAFolderMountHoldingTheLetter) {
  const std::vector<DiskFigures> disks = {
      {"E:\\Mount\\Cache\\", 1},  // a volume mounted in a folder whose path holds C and E
      {"C:\\", 2},
      {"D:\\", 3},
      {"D:\\Data\\", 4},
  };
  const struct {
    std::string drive;
    std::uint64_t free_bytes;
  } cases[] = {
      {"C", 2}, {"D", 3}, {"E", 0}, {"", 1}, {std::string(1, '\0'), 0}, {"c", 0}, {"Z", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(drive_free_bytes(disks, c.drive), c.free_bytes) << c.drive;
  }
  EXPECT_EQ(drive_free_bytes({}, ""), 0u);
}

// An absolute CustomWslDistroDir comes before the engine's own data-root. "D:\DockerData" is not
// absolute on this platform, so that case falls through to "/srv/docker". A relative or non-string
// data-root, or a file that is no JSON object, ends at the default.
TEST_F(DockerDataLocationTest, EngineDataRoot) {
  const struct {
    std::optional<std::string> settings;
    std::string engine_config;
    std::string root;
  } cases[] = {
      {std::nullopt, "", "/var/lib/docker"},
      {std::nullopt, R"({"data-root":"/srv/docker"})", "/srv/docker"},
      {std::nullopt, R"({"data-root":"relative/docker"})", "/var/lib/docker"},
      {std::nullopt, R"({"data-root":7})", "/var/lib/docker"},
      {std::nullopt, R"(["/srv/docker"])", "/var/lib/docker"},
      {R"({"CustomWslDistroDir":"/mnt/big/docker"})", R"({"data-root":"/srv/docker"})",
       "/mnt/big/docker"},
      {R"({"CustomWslDistroDir":"D:\\DockerData"})", R"({"data-root":"/srv/docker"})",
       "/srv/docker"},
      {R"({"CustomWslDistroDir":""})", "", "/var/lib/docker"},
  };
  for (const auto& c : cases) {
    desktop_settings(c.settings);
    EXPECT_EQ(engine_data_root(home().string(), engine_config(c.engine_config)), c.root)
        << c.settings.value_or("(no file)") << " / " << c.engine_config;
  }
  // The loop always writes a daemon.json, if only an empty one, so a file that does not exist
  // needs its own check.
  EXPECT_EQ(engine_data_root(home().string(), (root / "missing.json").string()), "/var/lib/docker");
}

}  // namespace
}  // namespace kelu
