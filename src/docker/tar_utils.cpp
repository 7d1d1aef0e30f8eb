#include "docker/tar_utils.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>

namespace kelu::docker {
namespace {

// libarchive's source: one piece per read; the piece handed out before is released, as the
// library no longer looks at it once it asks for the next.
struct PieceSource {
  ArchivePieces pieces;
  std::uint64_t left = 0;  // bytes not yet handed out
  bool handed_out = false;

  static la_ssize_t read(archive*, void* data, const void** buffer) {
    auto& self = *static_cast<PieceSource*>(data);
    if (self.handed_out) {
      self.pieces.pop_front();
      self.handed_out = false;
    }
    while (!self.pieces.empty() && self.pieces.front().empty()) self.pieces.pop_front();
    if (self.pieces.empty()) return 0;
    self.handed_out = true;
    const std::string& piece = self.pieces.front();
    self.left -= piece.size();
    *buffer = piece.data();
    return static_cast<la_ssize_t>(piece.size());
  }
};

struct ArchiveFree {
  void operator()(archive* a) const { archive_read_free(a); }
};

std::string reader_text(archive* a) {
  const char* text = archive_error_string(a);
  return text != nullptr ? text : "the archive could not be read";
}

}  // namespace

Result<std::vector<std::uint8_t>> extract_first_entry(ArchivePieces archive_pieces,
                                                      std::uint64_t size_limit) {
  PieceSource source;
  for (const std::string& piece : archive_pieces) source.left += piece.size();
  source.pieces = std::move(archive_pieces);

  std::unique_ptr<archive, ArchiveFree> reader(archive_read_new());
  if (!reader) return fail("the archive reader could not be created");
  archive_read_support_format_tar(reader.get());
  if (archive_read_open(reader.get(), &source, nullptr, &PieceSource::read, nullptr) !=
      ARCHIVE_OK) {
    return fail(std::string(kEmptyTarText));
  }
  archive_entry* entry = nullptr;
  const int header = archive_read_next_header(reader.get(), &entry);
  if (header != ARCHIVE_OK && header != ARCHIVE_WARN) return fail(std::string(kEmptyTarText));

  std::vector<std::uint8_t> data;
  if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0) {
    // Room for what the archive can hold at most, whatever the header claims.
    const auto declared = static_cast<std::uint64_t>(archive_entry_size(entry));
    data.reserve(static_cast<std::size_t>(std::min({declared, source.left, size_limit})));
  }
  // Blocks come with their offsets: a gap before one, or before the end, is a hole of zeros.
  const auto place = [&](la_int64_t offset, const void* block, std::size_t size) -> Result<void> {
    if (offset < 0 || static_cast<std::uint64_t>(offset) < data.size()) {
      return fail("the archive's first member has its sparse blocks out of order");
    }
    if (static_cast<std::uint64_t>(offset) + size > size_limit) {
      return fail("the archive's first member holds more than " + std::to_string(size_limit) +
                  " bytes");
    }
    data.resize(static_cast<std::size_t>(offset));
    const auto* bytes = static_cast<const std::uint8_t*>(block);
    data.insert(data.end(), bytes, bytes + size);
    return {};
  };
  while (true) {
    const void* block = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    const int read = archive_read_data_block(reader.get(), &block, &size, &offset);
    if (read == ARCHIVE_EOF) {
      auto placed = place(std::max(offset, static_cast<la_int64_t>(data.size())), nullptr, 0);
      if (!placed) return std::move(placed).take_error();
      break;
    }
    if (read < ARCHIVE_WARN) {
      // The whole archive has been read: the data breaks off with it, and the bytes present
      // are the answer.
      if (source.left == 0) break;
      return fail(reader_text(reader.get()));
    }
    auto placed = place(offset, block, size);
    if (!placed) return std::move(placed).take_error();
  }
  return data;
}

}  // namespace kelu::docker
