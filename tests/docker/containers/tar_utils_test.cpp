#include "docker/containers/tar_utils.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "docker/tar_archive_builder.hpp"

namespace kelu::docker {
namespace {

using namespace testing;

// The archive in pieces of `step` bytes.
ArchivePieces pieces(const std::string& archive, std::size_t step) {
  ArchivePieces out;
  for (std::size_t i = 0; i < archive.size(); i += step) out.push_back(archive.substr(i, step));
  return out;
}

std::string first_entry_text(const std::string& archive, std::size_t step = 8192) {
  auto data = extract_first_entry(archive_piece_reader(pieces(archive, step)));
  if (!data) return "error: " + data.error();
  return std::string(data->begin(), data->end());
}

TEST(TarFirstEntryTest, TheFirstMembersDataWhateverItsHeadersAndPieces) {
  std::string all_bytes;
  for (int i = 0; i < 256; ++i) all_bytes += static_cast<char>(i);
  const std::string long_name(300, 'n');
  const struct {
    const char* name;
    std::string archive;
    std::string data;
  } cases[] = {
      {"regular file", tar_member("result.bin", all_bytes) + tar_end(), all_bytes},
      {"empty file", tar_member("empty", "") + tar_end(), ""},
      {"directory first", tar_member("dir/", "", '5') + tar_member("dir/f", "abc") + tar_end(), ""},
      {"several members", tar_member("a", "first") + tar_member("b", "second") + tar_end(),
       "first"},
      {"GNU long name", gnu_long_name(long_name) + tar_member("short", "long named") + tar_end(),
       "long named"},
      {"pax path", pax_record("path", long_name) + tar_member("short", "pax named") + tar_end(),
       "pax named"},
      {"pax size", pax_record("size", "4") + tar_member("short", "abcdefgh") + tar_end(), "abcd"},
      {"data past the end", tar_header("cut", 1000) + std::string(300, 'd'), std::string(300, 'd')},
      {"no end blocks", tar_member("f", "xyz"), "xyz"},
  };
  for (const auto& c : cases) {
    for (const std::size_t step :
         {std::size_t{1}, std::size_t{7}, std::size_t{512}, std::size_t{1} << 20}) {
      EXPECT_EQ(first_entry_text(c.archive, step), c.data) << c.name << ", pieces of " << step;
    }
  }
}

TEST(TarFirstEntryTest, NoReadableFirstMemberIsAnEmptyTarFile) {
  const struct {
    const char* name;
    std::string archive;
  } cases[] = {
      {"empty body", ""},
      {"zero block first", tar_end() + tar_member("f", "hidden")},
      {"bad checksum", tar_header("f", 3, '0', false, true) + tar_blocks("abc") + tar_end()},
      {"header cut short", tar_member("f", "abc").substr(0, 300)},
      {"long name without member", gnu_long_name("lonely")},
      {"pax header without member", pax_record("path", "lonely")},
      {"not a tar archive", std::string(2048, 'x')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(first_entry_text(c.archive), "error: Empty TAR file.") << c.name;
  }
}

TEST(TarFirstEntryTest, AReadFailureEndsTheReadingWithItsText) {
  const std::string archive = tar_member("f", std::string(3000, 'x')) + tar_end();
  for (const std::size_t good : {std::size_t{0}, std::size_t{300}, std::size_t{1024}}) {
    bool failed = false;
    const ArchivePieceReader reader =
        [&, at = std::size_t{0}]() mutable -> Result<std::optional<std::string>> {
      if (at < good) {
        at += 100;
        return std::optional(archive.substr(at - 100, 100));
      }
      failed = true;
      return fail("Docker error: the engine went away");
    };
    auto data = extract_first_entry(reader);
    ASSERT_FALSE(data.ok()) << good;
    EXPECT_EQ(data.error(), "Docker error: the engine went away") << good;
    EXPECT_TRUE(failed);
  }
}

TEST(TarFirstEntryTest, SparseMembersReadWithTheirHolesAsZeros) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("kelu-sparse-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  {
    std::ofstream file(folder / "sparse.bin", std::ios::binary);
    file.seekp(200'000);
    file << "tail";
  }
  std::filesystem::resize_file(folder / "sparse.bin", 300'000);  // a hole at the end too
  const std::string command = "tar --sparse --format=gnu -C " + folder.string() + " -cf " +
                              (folder / "sparse.tar").string() + " sparse.bin";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(folder / "sparse.tar", std::ios::binary);
  std::stringstream archive;
  archive << in.rdbuf();
  std::filesystem::remove_all(folder);

  EXPECT_EQ(first_entry_text(archive.str(), 4096),
            std::string(200'000, '\0') + "tail" + std::string(99'996, '\0'));
  auto limited = extract_first_entry(archive_piece_reader(pieces(archive.str(), 4096)), 65'536);
  ASSERT_FALSE(limited.ok());
  EXPECT_EQ(limited.error(), "the archive's first member holds more than 65536 bytes");
}

}  // namespace
}  // namespace kelu::docker
