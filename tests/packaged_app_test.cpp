// The packaged-apps folder test.

#include "packaged_app.hpp"

#include <gtest/gtest.h>

namespace kelu {
namespace {

TEST(PackagedAppTest, ThePathRuleOnWindowsShapedPaths) {
  const struct {
    const char* path;
    bool packaged;
  } cases[] = {
      {R"(C:\Program Files\WindowsApps\Kelu.AI_0.2.1_x64__abc\KELU_AI.exe)", true},
      {R"(c:\program files\windowsapps\kelu\KELU_AI.exe)", true},
      {R"(D:\PROGRAM FILES\WINDOWSAPPS\kelu\KELU_AI.exe)", true},
      {R"(\\?\C:\Program Files\WindowsApps\kelu\KELU_AI.exe)", true},
      {"C:\\Users\\\xC3\xA9l\xC3\xA8ve\\x\\Program Files\\WindowsApps\\KELU_AI.exe", true},
      {"C:\\\xff\xfe\\Program Files\\WindowsApps\\KELU_AI.exe", true},
      {R"(C:\Program Files (x86)\WindowsApps\kelu\KELU_AI.exe)", false},
      {R"(C:\Program Files\Kelu AI\KELU_AI.exe)", false},
      {R"(C:\ProgramFiles\WindowsApps\KELU_AI.exe)", false},
      {"C:\\Program F\xC4\xB0les\\WindowsApps\\KELU_AI.exe", false},
      {"/usr/lib/kelu-ai/KELU_AI", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_packaged_app_path(c.path), c.packaged) << c.path;
}

TEST(PackagedAppTest, ThisBuildIsNotPackaged) { EXPECT_FALSE(check_is_msix()); }

}  // namespace
}  // namespace kelu
