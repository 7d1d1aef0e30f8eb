// Reads the first member of a tar archive from pieces pulled one by one. Any thread; blocks
// while it reads.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"

namespace kelu::docker {

inline constexpr std::string_view kEmptyTarText = "Empty TAR file.";

// The next piece of an archive, nullopt at its end, or a read failure.
using ArchivePieceReader = std::function<Result<std::optional<std::string>>()>;

// Where the data of an archive's first member goes, in order, holes included.
class EntrySink {
 public:
  virtual ~EntrySink() = default;
  // Called once, before any data: the size the member's header declares.
  virtual Result<void> begin(std::uint64_t declared_size) = 0;
  virtual Result<void> write(const std::uint8_t* data, std::size_t size) = 0;
};

// Hands the data of the first member of the archive that `next_piece` gives, piece by piece
// (POSIX ustar with the GNU and pax extensions), to `sink`: header checksums are checked; the
// first all-zero header block ends the archive; GNU long-name and long-link records and pax
// extended headers apply to the member after them; a sparse member reads with its holes as
// zero bytes. The member's name and type are not looked at, so one without data gives no
// bytes; data that runs past the end of the archive gives the bytes present. Members after
// the first are never read: the reading stops once the first member's data is complete.
//
// Fails with the text of the first read failure; with "Empty TAR file." when there is no first
// member (an empty archive, a cut or bad first header, extension records without a member);
// with the reader's text when the member's data cannot be read; with a text of its own when
// the member declares or holds more than `size_limit` bytes (before any data reaches the sink
// when its header declares it); with the sink's failure.
//
// Only the piece being read is kept. Any thread; blocks as long as `next_piece` and the sink
// do.
Result<void> stream_first_entry(
    const ArchivePieceReader& next_piece, EntrySink& sink,
    std::uint64_t size_limit = std::numeric_limits<std::uint64_t>::max());

// The first member's data as stream_first_entry() reads it, collected (the fuzz target bounds
// the zero fill of sparse members with `size_limit`).
Result<std::vector<std::uint8_t>> extract_first_entry(
    const ArchivePieceReader& next_piece,
    std::uint64_t size_limit = std::numeric_limits<std::uint64_t>::max());

}  // namespace kelu::docker
