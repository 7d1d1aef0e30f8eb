// The packaged-apps rule on the real executable path: a program copied into the packaged-apps
// folder finds itself there, one in the 32-bit program folder's namesake does not.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/win32.text.hpp"

namespace kelu {
namespace {

namespace fs = std::filesystem;

// Runs the program and answers its exit code.
DWORD run(const fs::path& program) {
  std::wstring command_line = L"\"" + program.wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  EXPECT_TRUE(CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0,
                             nullptr, nullptr, &startup, &process))
      << win32::os_error_text(GetLastError());
  WaitForSingleObject(process.hProcess, 30'000);
  DWORD code = 0xFFFFFFFF;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

TEST(Win32PackagedAppTest, TheRuleReadsTheRunningProgramsOwnPath) {
  const std::string folder = "KeluTest" + std::to_string(GetCurrentProcessId());
  const struct {
    fs::path root;
    DWORD exit_code;
  } cases[] = {
      {"C:\\Program Files\\WindowsApps", 1},
      {"C:\\PROGRAM FILES\\windowsapps\\Nested", 1},
      {"C:\\Program Files (x86)\\WindowsApps", 0},
      {"C:\\Program Files\\Kelu AI", 0},
  };
  for (const auto& c : cases) {
    const fs::path dir = c.root / folder;
    fs::create_directories(dir);
    const fs::path program = dir / "KELU_AI.exe";
    fs::copy_file(PACKAGED_PATH_PROBE, program, fs::copy_options::overwrite_existing);
    EXPECT_EQ(run(program), c.exit_code) << program.string();
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
}

}  // namespace
}  // namespace kelu
