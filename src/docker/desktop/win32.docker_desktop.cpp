// Docker Desktop on Windows: the registry's uninstall key and the program's start.
#include <windows.h>

#include <vector>

#include "docker/desktop/registry_docker_desktop.hpp"
#include "platform/home_folder.hpp"
#include "platform/win32.registry.hpp"
#include "platform/win32.text.hpp"

namespace kelu::docker {
namespace {

// CreateProcessW for the program with no arguments (its command line is the quoted program
// alone), the environment and working folder inherited, no creation flags; the handles of the
// new process are closed at once.
class Win32ProcessStarter : public ProcessStarter {
 public:
  Result<void> start(const std::string& program) const override {
    const std::wstring application = win32::wide(program);
    std::wstring command_line = L"\"" + application + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup, &process)) {
      return fail(win32::os_error_text(GetLastError()));
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return {};
  }
};

}  // namespace

std::unique_ptr<DockerDesktop> platform_docker_desktop() {
  return registry_docker_desktop(local_machine_registry(RegistryAccess::read),
                                 std::make_shared<Win32ProcessStarter>());
}

Result<std::string> profile_folder() { return home_folder(); }

}  // namespace kelu::docker
