#pragma once

#include <cstdint>
#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "result.hpp"

namespace kelu::docker {

inline constexpr std::string_view kEmptyTarText = "Empty TAR file.";

// A tar archive as it arrived: its pieces in order.
using ArchivePieces = std::deque<std::string>;

// The data of the archive's first member (POSIX ustar with the GNU and pax extensions): header
// checksums are checked; the first all-zero header block ends the archive; GNU long-name and
// long-link records and pax extended headers apply to the member after them; a sparse member
// reads with its holes as zero bytes. The member's name and type are not looked at, so one
// without data gives no bytes; data that runs past the end of the archive gives the bytes
// present. No first member (an empty archive, a cut or bad first header, extension records
// without a member) fails with "Empty TAR file."; a failure inside the member's data fails
// with the reader's text. Members after the first are never read.
//
// The pieces are released as the reader moves past them, so the archive and the answer are
// not held in full at the same time. More than `size_limit` bytes of data fail with the
// reader's own text (the fuzz target bounds the zero fill of sparse members with it).
//
// Pure apart from memory; any thread.
Result<std::vector<std::uint8_t>> extract_first_entry(
    ArchivePieces archive, std::uint64_t size_limit = std::numeric_limits<std::uint64_t>::max());

}  // namespace kelu::docker
