// Reading the update package with libarchive and replacing the program in one step.

#include "shell/update/update_package.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <memory>

#include "shell/atomic_file.hpp"

namespace kelu {
namespace {

struct ArchiveFree {
  void operator()(archive* a) const { archive_read_free(a); }
};

// The largest program a package may hold.
constexpr std::int64_t program_limit = std::int64_t{1} << 30;

std::string archive_error(archive* reader) {
  const char* text = archive_error_string(reader);
  return text ? text : "unreadable archive";
}

}  // namespace

Result<std::vector<char>> program_from_package(std::span<const std::uint8_t> package,
                                               std::string_view name) {
  const std::unique_ptr<archive, ArchiveFree> reader(archive_read_new());
  archive_read_support_filter_all(reader.get());
  archive_read_support_format_tar(reader.get());
  if (archive_read_open_memory(reader.get(), package.data(), package.size()) != ARCHIVE_OK) {
    return fail("the update package is not a tar archive: " + archive_error(reader.get()));
  }
  archive_entry* entry = nullptr;
  for (;;) {
    const int status = archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status != ARCHIVE_OK) {
      return fail("the update package is not a tar archive: " + archive_error(reader.get()));
    }
    std::string_view path = archive_entry_pathname(entry) ? archive_entry_pathname(entry) : "";
    if (path.starts_with("./")) path.remove_prefix(2);
    if (path != name || archive_entry_filetype(entry) != AE_IFREG) continue;
    const std::int64_t size = archive_entry_size(entry);
    if (size <= 0 || size > program_limit) {
      return fail("the program in the update package has an unusable size");
    }
    std::vector<char> program(static_cast<std::size_t>(size));
    std::size_t filled = 0;
    while (filled < program.size()) {
      const la_ssize_t got =
          archive_read_data(reader.get(), program.data() + filled, program.size() - filled);
      if (got < 0) return fail("cannot read the update package: " + archive_error(reader.get()));
      if (got == 0) return fail("the program in the update package is cut short");
      filled += static_cast<std::size_t>(got);
    }
    return program;
  }
  return fail("the update package holds no " + std::string(name));
}

Result<void> install_update_package(std::span<const std::uint8_t> verified_package,
                                    const std::filesystem::path& executable) {
  auto program = program_from_package(verified_package, executable.filename().string());
  if (!program) return fail("Failed to install the update: " + program.error());
  struct stat installed {};
  const mode_t mode =
      ::stat(executable.c_str(), &installed) == 0 ? (installed.st_mode & 0777) : mode_t{0755};
  if (auto replaced = replace_file_atomically(executable, *program, mode); !replaced) {
    return fail("Failed to install the update: " + replaced.error());
  }
  return {};
}

}  // namespace kelu
