#pragma once

#include <cstdio>
#include <deque>
#include <string>
#include <string_view>

#include "docker/containers/tar_utils.hpp"

namespace kelu::docker::testing {

// Tar archives written by hand, block by block, for the first-member reader's tests and the
// fuzz target's seeds.

// One 512-byte header: ustar, or GNU ("ustar  ") with `gnu`; the checksum made wrong with
// `bad_checksum`.
inline std::string tar_header(std::string_view name, std::size_t size, char type = '0',
                              bool gnu = false, bool bad_checksum = false) {
  std::string h(512, '\0');
  const auto put = [&](std::size_t at, std::string_view text) { h.replace(at, text.size(), text); };
  const auto octal = [](unsigned long long value, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%0*llo", digits, value);
    return std::string(text);
  };
  put(0, name.substr(0, 100));
  put(100, "0000644");
  put(108, "0000000");
  put(116, "0000000");
  put(124, octal(size, 11));
  put(136, octal(1700000000, 11));
  put(148, "        ");
  h[156] = type;
  put(257, gnu ? std::string_view("ustar  ", 8)
               : std::string_view("ustar\0"
                                  "00",
                                  8));
  unsigned sum = 0;
  for (const char c : h) sum += static_cast<unsigned char>(c);
  if (bad_checksum) sum += 1;
  put(148, octal(sum, 6));
  h[154] = '\0';
  h[155] = ' ';
  return h;
}

// Data padded to whole blocks.
inline std::string tar_blocks(std::string_view data) {
  std::string blocks(data);
  blocks.resize((data.size() + 511) / 512 * 512, '\0');
  return blocks;
}

inline std::string tar_member(std::string_view name, std::string_view data, char type = '0') {
  return tar_header(name, data.size(), type) + tar_blocks(data);
}

// The two zero blocks that end an archive.
inline std::string tar_end() { return std::string(1024, '\0'); }

// A GNU long-name record for the member after it.
inline std::string gnu_long_name(std::string_view name) {
  std::string data(name);
  data += '\0';
  return tar_header("././@LongLink", data.size(), 'L', true) + tar_blocks(data);
}

// A pax extended header with one record "key=value".
inline std::string pax_record(std::string_view key, std::string_view value) {
  std::string body = " " + std::string(key) + "=" + std::string(value) + "\n";
  std::size_t length = body.size() + 1;
  while (std::to_string(length).size() + body.size() != length) ++length;
  const std::string record = std::to_string(length) + body;
  return tar_header("PaxHeader/member", record.size(), 'x') + tar_blocks(record);
}

// An archive held in pieces, handed out one at a time.
using ArchivePieces = std::deque<std::string>;
inline ArchivePieceReader archive_piece_reader(ArchivePieces pieces) {
  return [pieces = std::move(pieces)]() mutable -> Result<std::optional<std::string>> {
    if (pieces.empty()) return std::optional<std::string>();
    std::string piece = std::move(pieces.front());
    pieces.pop_front();
    return std::optional(std::move(piece));
  };
}

}  // namespace kelu::docker::testing
