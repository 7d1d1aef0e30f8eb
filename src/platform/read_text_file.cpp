// Whole files read as bytes.
#include "platform/read_text_file.hpp"

#include "platform/open_file.hpp"

namespace kelu {

std::optional<std::string> read_text_file(const std::string& path) {
  const auto file = open_file(path, FileAccess::read);
  if (!file) return std::nullopt;
  auto text = read_to_end(file->get());
  if (!text) return std::nullopt;
  return std::move(*text);
}

}  // namespace kelu
