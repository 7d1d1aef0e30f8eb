#include "platform/open_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/read_text_file.hpp"
#include "support/test_folder.hpp"

namespace kelu {
namespace {

namespace fs = std::filesystem;

fs::path path_of(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

class OpenFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder named with letters outside ASCII, as a Windows profile folder may be.
    folder =
        test_folder("open-file") / path_of("\xC3\x9C\x62\x65r Zo\xC3\xAB \xE6\x9D\xB1\xE4\xBA\xAC");
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  std::string file(const std::string& name) const { return utf8_path(folder / path_of(name)); }

  // Writes a new file with open_file.
  void write_new(const std::string& path, const std::string& text) const {
    auto created = open_file(path, FileAccess::create_new);
    ASSERT_TRUE(created.ok()) << created.error();
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), created->get()), text.size());
  }

  fs::path folder;
};

TEST_F(OpenFileTest, FilesUnderAFolderNamedWithOtherLettersAreWrittenAndRead) {
  const std::string path = file("settings \xC3\xA9t\xC3\xA9.json");
  write_new(path, "{\"a\":\"\xC3\xA9\"}\n");
  // The system sees the name as it was meant.
  EXPECT_TRUE(fs::is_regular_file(folder / path_of("settings \xC3\xA9t\xC3\xA9.json")));
  EXPECT_EQ(read_text_file(path), "{\"a\":\"\xC3\xA9\"}\n");

  auto opened = open_file(path, FileAccess::read);
  ASSERT_TRUE(opened.ok()) << opened.error();
  std::fgetc(opened->get());
  EXPECT_EQ(read_to_end(opened->get()).value(), "\"a\":\"\xC3\xA9\"}\n");
}

TEST_F(OpenFileTest, ANewFileNeverReplacesOneThatIsThere) {
  const std::string path = file("kept.txt");
  write_new(path, "first");
  const auto again = open_file(path, FileAccess::create_new);
  ASSERT_FALSE(again.ok());
  EXPECT_TRUE(again.error().starts_with("open " + path + ": ")) << again.error();
  EXPECT_EQ(read_text_file(path), "first");
}

TEST_F(OpenFileTest, AFileBeingReadCanBeRenamedAndDeletedByOthers) {
  const std::string path = file("shared.json");
  write_new(path, "shared");
  auto reading = open_file(path, FileAccess::read);
  ASSERT_TRUE(reading.ok()) << reading.error();
  const fs::path renamed = folder / "renamed.json";
  fs::rename(path_of(path), renamed);
  fs::remove(renamed);
  EXPECT_EQ(read_to_end(reading->get()).value(), "shared");
}

TEST_F(OpenFileTest, AMissingFileIsNotOpened) {
  const std::string path = file("missing.json");
  const auto missing = open_file(path, FileAccess::read);
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(missing.error().starts_with("open " + path + ": ")) << missing.error();
  EXPECT_EQ(read_text_file(path), std::nullopt);
}

}  // namespace
}  // namespace kelu
