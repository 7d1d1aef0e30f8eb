// Tests of reading and installing update packages.

#include "shell/update/update_package.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/minisign_keys.hpp"
#include "update_package_maker.hpp"

namespace kelu {
namespace {

class UpdatePackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelu-install-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    program_ = dir_ / "KELU_AI";
    std::ofstream(program_) << "old program";
    ::chmod(program_.c_str(), 0750);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
  std::filesystem::path program_;
};

TEST_F(UpdatePackageTest, InstallReplacesTheProgramKeepingItsMode) {
  const auto package = testing::tar_package({{"./README", "r"}, {"./KELU_AI", "new program"}});
  ASSERT_TRUE(install_update_package(package, program_));
  EXPECT_EQ(testing::read_file_text(program_), "new program");
  struct stat s {};
  ASSERT_EQ(::stat(program_.c_str(), &s), 0);
  EXPECT_EQ(s.st_mode & 0777, 0750u);
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

TEST_F(UpdatePackageTest, UnusablePackagesLeaveTheProgramUntouched) {
  const std::pair<std::vector<std::uint8_t>, std::string> cases[] = {
      {testing::tar_package({{"other", "x"}}),
       "Failed to install the update: the update package holds no KELU_AI"},
      {testing::tar_package({{"bin/KELU_AI", "x"}}),
       "Failed to install the update: the update package holds no KELU_AI"},
      {testing::tar_package({{"KELU_AI", ""}}),
       "Failed to install the update: the program in the update package has an unusable size"},
      {std::vector<std::uint8_t>(1000, 'x'),
       "Failed to install the update: the update package is not a tar archive: "},
  };
  for (const auto& [package, error] : cases) {
    const auto installed = install_update_package(package, program_);
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error().substr(0, error.size()), error);
    EXPECT_EQ(testing::read_file_text(program_), "old program");
  }
  // A folder that cannot be written to.
  ::chmod(dir_.c_str(), 0500);
  if (::access(dir_.c_str(), W_OK) != 0) {  // root writes anyway
    const auto refused = install_update_package(testing::tar_package({{"KELU_AI", "x"}}), program_);
    EXPECT_FALSE(refused);
  }
  ::chmod(dir_.c_str(), 0700);
  EXPECT_EQ(testing::read_file_text(program_), "old program");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

}  // namespace
}  // namespace kelu
