// The first member of a tar archive, read incrementally with libarchive.
#include "docker/containers/tar_utils.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace kelu::docker {
namespace {

// Room reserved for the answer at most: a header can claim any size, so beyond this the buffer
// grows as the data arrives.
constexpr std::uint64_t kMostReserved = std::uint64_t{1} << 30;

// libarchive's source: one piece per read. The piece handed out stays alive until the library
// asks for the next one, after which it no longer looks at it.
struct PieceSource {
  const ArchivePieceReader* next_piece = nullptr;
  std::string current;
  std::optional<std::string> failure;
  bool ended = false;

  static la_ssize_t read(archive* a, void* data, const void** buffer) {
    auto& self = *static_cast<PieceSource*>(data);
    while (!self.ended && !self.failure) {
      auto piece = (*self.next_piece)();
      if (!piece) {
        self.failure = piece.error();
        break;
      }
      if (!*piece) {
        self.ended = true;
        break;
      }
      if ((*piece)->empty()) continue;
      self.current = std::move(**piece);
      *buffer = self.current.data();
      return static_cast<la_ssize_t>(self.current.size());
    }
    if (self.failure) {
      archive_set_error(a, EIO, "%s", self.failure->c_str());
      return -1;
    }
    return 0;
  }
};

struct ArchiveFree {
  void operator()(archive* a) const { archive_read_free(a); }
};

std::string reader_text(archive* a) {
  const char* text = archive_error_string(a);
  return text != nullptr ? text : "the archive could not be read";
}

std::string too_large_text(std::uint64_t size_limit) {
  return "the archive's first member holds more than " + std::to_string(size_limit) + " bytes";
}

// Collects the data, with room reserved for what the header declares (up to a bound).
class CollectingSink : public EntrySink {
 public:
  explicit CollectingSink(std::uint64_t size_limit) : size_limit_(size_limit) {}
  Result<void> begin(std::uint64_t declared_size) override {
    data_.reserve(static_cast<std::size_t>(std::min({declared_size, kMostReserved, size_limit_})));
    return {};
  }
  Result<void> write(const std::uint8_t* data, std::size_t size) override {
    data_.insert(data_.end(), data, data + size);
    return {};
  }
  std::vector<std::uint8_t> take() { return std::move(data_); }

 private:
  std::uint64_t size_limit_;
  std::vector<std::uint8_t> data_;
};

}  // namespace

Result<void> stream_first_entry(const ArchivePieceReader& next_piece, EntrySink& sink,
                                std::uint64_t size_limit) {
  PieceSource source;
  source.next_piece = &next_piece;
  std::unique_ptr<archive, ArchiveFree> reader(archive_read_new());
  if (!reader) return fail("the archive reader could not be created");
  archive_read_support_format_tar(reader.get());
  archive_entry* entry = nullptr;
  const bool opened =
      archive_read_open(reader.get(), &source, nullptr, &PieceSource::read, nullptr) == ARCHIVE_OK;
  const int header = opened ? archive_read_next_header(reader.get(), &entry) : ARCHIVE_FATAL;
  if (source.failure) return fail(*source.failure);
  if (header != ARCHIVE_OK && header != ARCHIVE_WARN) return fail(std::string(kEmptyTarText));

  const std::uint64_t declared = archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0
                                     ? static_cast<std::uint64_t>(archive_entry_size(entry))
                                     : 0;
  if (declared > size_limit) return fail(too_large_text(size_limit));
  if (auto begun = sink.begin(declared); !begun) return begun;

  // Blocks come with their offsets: a gap before one, or before the end, is a hole of zeros.
  std::uint64_t written = 0;
  const auto place = [&](la_int64_t offset, const void* block, std::size_t size) -> Result<void> {
    if (offset < 0 || static_cast<std::uint64_t>(offset) < written) {
      return fail("the archive's first member has its sparse blocks out of order");
    }
    if (static_cast<std::uint64_t>(offset) + size > size_limit) {
      return fail(too_large_text(size_limit));
    }
    static constexpr std::uint8_t zeros[64 * 1024] = {};
    while (written < static_cast<std::uint64_t>(offset)) {
      const auto count = static_cast<std::size_t>(
          std::min<std::uint64_t>(sizeof zeros, static_cast<std::uint64_t>(offset) - written));
      if (auto wrote = sink.write(zeros, count); !wrote) return wrote;
      written += count;
    }
    if (size == 0) return {};
    written += size;
    return sink.write(static_cast<const std::uint8_t*>(block), size);
  };
  while (true) {
    const void* block = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    const int read = archive_read_data_block(reader.get(), &block, &size, &offset);
    if (source.failure) return fail(*source.failure);
    if (read == ARCHIVE_EOF) {
      return place(std::max(offset, static_cast<la_int64_t>(written)), nullptr, 0);
    }
    if (read < ARCHIVE_WARN) {
      // The archive has ended: the data breaks off with it, and the bytes present are the
      // answer.
      if (source.ended) return {};
      return fail(reader_text(reader.get()));
    }
    if (auto placed = place(offset, block, size); !placed) return placed;
  }
}

Result<std::vector<std::uint8_t>> extract_first_entry(const ArchivePieceReader& next_piece,
                                                      std::uint64_t size_limit) {
  CollectingSink sink(size_limit);
  if (auto read = stream_first_entry(next_piece, sink, size_limit); !read) {
    return std::move(read).take_error();
  }
  return sink.take();
}

}  // namespace kelu::docker
