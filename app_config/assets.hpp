// The page's files built into the program (brotli-compressed) and their look-up by path.

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"

namespace kelu {

// One file of the built page: its key ("/" + path relative to the page's output folder) and
// its bytes as one complete brotli stream.
struct StoredAsset {
  std::string_view key;
  std::span<const std::uint8_t> stored;
};

// An asset as the web view receives it.
struct ServedAsset {
  std::vector<std::uint8_t> bytes;
  std::string content_type;
};

// The page's files, built into the program at build time. Constant: any thread may use it
// without a lock; every lookup decodes into a buffer of its own.
class AssetTable {
 public:
  AssetTable(std::span<const StoredAsset> entries, std::span<const std::string_view> script_hashes);

  // The decoded bytes of the entry whose key equals `key` byte for byte; nothing for a missing
  // key or a stream that does not decode.
  std::optional<std::vector<std::uint8_t>> lookup(std::string_view key) const;

  // Every entry, in table order.
  std::span<const StoredAsset> entries() const { return entries_; }

  // "'sha256-" + base64(SHA-256) + "'" of every script file, in table order.
  std::span<const std::string_view> script_hashes() const { return script_hashes_; }

  // Answers a request of the application's origin: the percent-decoded path with one leading
  // "/", then that key, key + ".html", key + "/index.html" and "/index.html", the first that is
  // found. Fails only when even the page shell is missing.
  Result<ServedAsset> serve(std::string_view request_path) const;

 private:
  std::span<const StoredAsset> entries_;
  std::span<const std::string_view> script_hashes_;
};

// The page built from web/ (generated at build time).
const AssetTable& application_assets();

// The content type of an asset by its key's extension.
std::string_view content_type_for(std::string_view key);

// The percent-decoded text; nothing when an escape is malformed.
std::optional<std::string> percent_decode(std::string_view text);

// The default window icon: 32 by 32 pixels, rows top to bottom, 4 bytes per pixel (red, green,
// blue, alpha; not premultiplied).
inline constexpr int default_icon_size = 32;
const std::array<std::uint8_t, 4 * default_icon_size * default_icon_size>& default_window_icon();

}  // namespace kelu
