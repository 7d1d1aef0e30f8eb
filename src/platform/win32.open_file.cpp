// Files opened by their UTF-8 paths on Windows, through the wide-character API.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/open_file.hpp"
#include "platform/win32.text.hpp"

namespace kelu {

// The handle is made with CreateFileW, which names the sharing that a read leaves to others
// (delete included, which _wfopen does not offer), then becomes a C stream.
Result<File> open_file(const std::string& path, FileAccess access) {
  const bool reading = access == FileAccess::read;
  const HANDLE handle =
      CreateFileW(win32::wide(path).c_str(), reading ? GENERIC_READ : GENERIC_WRITE,
                  reading ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE : 0, nullptr,
                  reading ? OPEN_EXISTING : CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return fail("open " + path + ": " + win32::os_error_text(GetLastError()));
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle),
                                 (reading ? _O_RDONLY : _O_WRONLY) | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return fail("open " + path + ": no descriptor for its handle");
  }
  std::FILE* file = _fdopen(fd, reading ? "rb" : "wb");
  if (file == nullptr) {
    _close(fd);
    return fail("open " + path + ": no stream for its descriptor");
  }
  return File(file);
}

}  // namespace kelu
