// The Windows side of the Docker Desktop settings edit: file reads, the settings folder, atomic
// replacement.
#include <windows.h>

#include "docker/desktop/settings_file.hpp"
#include "platform/win32.text.hpp"

namespace kelu::docker {
namespace {

std::string system_error(const std::string& what) {
  return what + ": " + win32::os_error_text(GetLastError());
}

struct Handle {
  HANDLE handle;
  explicit Handle(HANDLE h) : handle(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

}  // namespace

std::string docker_settings_folder(std::string_view home) {
  return std::string(home) + "\\AppData\\Roaming\\Docker\\";
}

bool file_system_entry_exists(const std::string& path) {
  return GetFileAttributesW(win32::wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

Result<std::string> read_regular_file(const std::string& path) {
  const std::wstring name = win32::wide(path);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return fail(system_error("stat " + path));
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return fail(path + " is not a regular file");
  }
  Handle file{CreateFileW(name.c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (file.handle == INVALID_HANDLE_VALUE) return fail(system_error("open " + path));
  if (GetFileType(file.handle) != FILE_TYPE_DISK) return fail(path + " is not a regular file");
  std::string text;
  char buffer[16384];
  while (true) {
    DWORD read = 0;
    if (!ReadFile(file.handle, buffer, sizeof buffer, &read, nullptr)) {
      return fail(system_error("read " + path));
    }
    if (read == 0) break;
    text.append(buffer, read);
  }
  return text;
}

// The new text goes to a file of its own in the same folder, which then replaces the original
// (ReplaceFileW keeps the original's attributes and access rules).
Result<void> replace_file(const std::string& path, const std::string& text) {
  const std::wstring name = win32::wide(path);
  const std::wstring temporary = name + L"." + std::to_wstring(GetCurrentProcessId()) + L"." +
                                 std::to_wstring(GetTickCount64()) + L".tmp";
  {
    Handle file{CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.handle == INVALID_HANDLE_VALUE) return fail(system_error("create a temporary file"));
    bool written = true;
    for (std::size_t done = 0; written && done < text.size();) {
      DWORD n = 0;
      const auto chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1 << 20));
      written = WriteFile(file.handle, text.data() + done, chunk, &n, nullptr) && n > 0;
      done += n;
    }
    written = written && FlushFileBuffers(file.handle);
    if (!written) {
      const std::string error = system_error("write " + win32::narrow(temporary));
      CloseHandle(file.handle);
      file.handle = INVALID_HANDLE_VALUE;
      DeleteFileW(temporary.c_str());
      return fail(error);
    }
  }
  if (!ReplaceFileW(name.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                    nullptr, nullptr)) {
    const std::string error = system_error("replace " + path);
    DeleteFileW(temporary.c_str());
    return fail(error);
  }
  return {};
}

}  // namespace kelu::docker
