// The Windows side of the Docker Desktop settings edit: file reads, the settings folder, atomic
// replacement.
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "docker/desktop/settings_file.hpp"
#include "platform/open_file.hpp"
#include "platform/win32.text.hpp"

namespace kelu::docker {
namespace {

std::string system_error(const std::string& what) {
  return what + ": " + win32::os_error_text(GetLastError());
}

// The system handle under a C stream.
HANDLE os_handle(std::FILE* file) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
}

}  // namespace

std::string docker_settings_folder(std::string_view home) {
  return std::string(home) + "\\AppData\\Roaming\\Docker\\";
}

bool file_system_entry_exists(const std::string& path) {
  return GetFileAttributesW(win32::wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

Result<std::string> read_regular_file(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(win32::wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return fail(system_error("stat " + path));
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return fail(path + " is not a regular file");
  }
  const auto file = open_file(path, FileAccess::read);
  if (!file) return fail(file.error());
  if (GetFileType(os_handle(file->get())) != FILE_TYPE_DISK) {
    return fail(path + " is not a regular file");
  }
  auto text = read_to_end(file->get());
  if (!text) return fail("read " + path + ": " + text.error());
  return text;
}

// The new text goes to a file of its own in the same folder, which then replaces the original
// (ReplaceFileW keeps the original's attributes and access rules).
Result<void> replace_file(const std::string& path, const std::string& text) {
  const std::string temporary = path + "." + std::to_string(GetCurrentProcessId()) + "." +
                                std::to_string(GetTickCount64()) + ".tmp";
  {
    auto file = open_file(temporary, FileAccess::create_new);
    if (!file) return fail("create a temporary file: " + file.error());
    const bool written = std::fwrite(text.data(), 1, text.size(), file->get()) == text.size() &&
                         std::fflush(file->get()) == 0 && FlushFileBuffers(os_handle(file->get()));
    if (!written) {
      const std::string error = system_error("write " + temporary);
      file->reset();
      DeleteFileW(win32::wide(temporary).c_str());
      return fail(error);
    }
  }
  if (!ReplaceFileW(win32::wide(path).c_str(), win32::wide(temporary).c_str(), nullptr,
                    REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
    const std::string error = system_error("replace " + path);
    DeleteFileW(win32::wide(temporary).c_str());
    return fail(error);
  }
  return {};
}

}  // namespace kelu::docker
