// The tar first-member reader, fed the same archive whole and in pieces whose sizes the input
// chooses: it never crashes or reads out of bounds, gives the same answer either way, and
// stays within its size limit (which bounds the zero fill of sparse members).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "docker/containers/tar_utils.hpp"
#include "docker/tar_archive_builder.hpp"

namespace {

constexpr std::uint64_t kLimit = 1 << 20;

kelu::docker::ArchivePieceReader pieces(std::string_view data, bool in_pieces) {
  kelu::docker::testing::ArchivePieces out;
  std::size_t turn = 0;
  for (std::size_t at = 0; at < data.size();) {
    const std::size_t step =
        in_pieces ? 1 + static_cast<std::uint8_t>(data[turn++ % data.size()]) * 4 : data.size();
    out.emplace_back(data.substr(at, step));
    at += step;
  }
  return kelu::docker::testing::archive_piece_reader(std::move(out));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto whole = kelu::docker::extract_first_entry(pieces(input, false), kLimit);
  const auto split = kelu::docker::extract_first_entry(pieces(input, true), kLimit);
  if (whole.ok() != split.ok()) std::abort();
  if (whole.ok() && (*whole != *split || whole->size() > kLimit)) std::abort();
  if (!whole.ok() && whole.error() != split.error()) std::abort();
  return 0;
}
