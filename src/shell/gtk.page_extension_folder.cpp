// The page's web process module as the program carries it (the built module's bytes, included
// by the assembler), and its folder.

#include "shell/gtk.page_extension_folder.hpp"

#include <glib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <span>
#include <utility>

#include "shell/atomic_file.hpp"
#include "shell/linux.private_folder.hpp"

// KELU_PAGE_EXTENSION_FILE names the built module (see CMakeLists.txt).
asm(".section .rodata\n"
    ".balign 16\n"
    ".globl kelu_page_extension_start\n"
    ".hidden kelu_page_extension_start\n"
    "kelu_page_extension_start:\n"
    ".incbin \"" KELU_PAGE_EXTENSION_FILE
    "\"\n"
    ".globl kelu_page_extension_end\n"
    ".hidden kelu_page_extension_end\n"
    "kelu_page_extension_end:\n"
    ".previous\n");
extern "C" const char kelu_page_extension_start[];
extern "C" const char kelu_page_extension_end[];

namespace kelu {
namespace {

// Whether the file at `path` holds exactly `bytes`; false when it cannot be read.
bool holds(const std::filesystem::path& path, std::span<const char> bytes) {
  std::error_code error;
  if (std::filesystem::file_size(path, error) != bytes.size() || error) return false;
  std::ifstream file(path, std::ios::binary);
  return std::equal(bytes.begin(), bytes.end(), std::istreambuf_iterator<char>(file),
                    std::istreambuf_iterator<char>());
}

}  // namespace

Result<std::filesystem::path> write_page_extension(std::string_view identifier) {
  // The application's own folder first, which the single instance keeps in the same place.
  const auto own = std::filesystem::path(g_get_user_runtime_dir()) / std::string(identifier);
  const auto folder = own / "page-extension";
  for (const auto& [path, what] :
       {std::pair{own, "application folder"}, std::pair{folder, "page extension folder"}}) {
    if (auto ready = prepare_private_folder(path, what); !ready) {
      return std::move(ready).take_error();
    }
  }
  const std::span<const char> module(kelu_page_extension_start, kelu_page_extension_end);
  const auto file = folder / "libkelu-page-extension.so";
  // A start after the first finds its own build's module there already.
  if (holds(file, module)) return folder;
  if (auto written = replace_file_atomically(file, module, 0600); !written) {
    return fail("Cannot write the page extension: " + written.error());
  }
  return folder;
}

}  // namespace kelu
