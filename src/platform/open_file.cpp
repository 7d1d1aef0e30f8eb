// Reading what is left of an open file, and paths as UTF-8 text.
#include "platform/open_file.hpp"

#include <cerrno>
#include <cstring>

namespace kelu {

Result<std::string> read_to_end(std::FILE* file) {
  std::string text;
  char buffer[16384];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, file)) text.append(buffer, n);
  if (std::ferror(file)) return fail(std::strerror(errno));
  return text;
}

std::string utf8_path(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace kelu
