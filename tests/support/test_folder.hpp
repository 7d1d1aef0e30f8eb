#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace kelu {

// A path under the test temp folder named for the running test, so that the tests of one
// fixture, which ctest runs side by side, never share a folder.
inline std::filesystem::path test_folder(const std::string& prefix) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::filesystem::path(::testing::TempDir()) /
         (prefix + "-" + test->test_suite_name() + "." + test->name());
}

}  // namespace kelu
