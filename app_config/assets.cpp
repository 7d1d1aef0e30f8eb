// Asset look-up: path decoding, content types and brotli decoding of one file.

#include "assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace kelu {
namespace {

std::optional<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t> stored) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(stored.size());
  const std::uint8_t* next_in = stored.data();
  std::size_t available_in = stored.size();
  std::array<std::uint8_t, 64 * 1024> chunk{};
  while (true) {
    std::uint8_t* next_out = chunk.data();
    std::size_t available_out = chunk.size();
    const auto status = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                      &available_out, &next_out, nullptr);
    out.insert(out.end(), chunk.data(), next_out);
    switch (status) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // A complete stream with bytes after it is not one stream.
        if (available_in != 0) return std::nullopt;
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        continue;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // truncated
      case BROTLI_DECODER_RESULT_ERROR:
        return std::nullopt;
    }
  }
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view extension_of(std::string_view key) {
  const auto slash = key.rfind('/');
  const auto name = slash == std::string_view::npos ? key : key.substr(slash + 1);
  const auto dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

AssetTable::AssetTable(std::span<const StoredAsset> entries,
                       std::span<const std::string_view> script_hashes)
    : entries_(entries), script_hashes_(script_hashes) {}

std::optional<std::vector<std::uint8_t>> AssetTable::lookup(std::string_view key) const {
  const auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const StoredAsset& e) { return e.key == key; });
  if (it == entries_.end()) return std::nullopt;
  return decompress(it->stored);
}

Result<ServedAsset> AssetTable::serve(std::string_view request_path) const {
  std::string key = "/index.html";
  if (auto decoded = percent_decode(request_path)) {
    const auto first = decoded->find_first_not_of('/');
    if (first != std::string::npos) key = "/" + decoded->substr(first);
  }
  for (const std::string& candidate :
       {key, key + ".html", key + "/index.html", std::string("/index.html")}) {
    if (auto bytes = lookup(candidate)) {
      return ServedAsset{std::move(*bytes), std::string(content_type_for(candidate))};
    }
  }
  return fail("the page shell /index.html is missing from the asset table");
}

std::string_view content_type_for(std::string_view key) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 19> types = {{
      {"html", "text/html"},       {"htm", "text/html"},    {"js", "text/javascript"},
      {"mjs", "text/javascript"},  {"css", "text/css"},     {"json", "application/json"},
      {"map", "application/json"}, {"txt", "text/plain"},   {"svg", "image/svg+xml"},
      {"png", "image/png"},        {"jpg", "image/jpeg"},   {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},        {"webp", "image/webp"},  {"ico", "image/x-icon"},
      {"ttf", "font/ttf"},         {"woff2", "font/woff2"}, {"mp4", "video/mp4"},
      {"webm", "video/webm"},
  }};
  const std::string extension = lower_ascii(extension_of(key));
  for (const auto& [ext, type] : types) {
    if (ext == extension) return type;
  }
  return "application/octet-stream";
}

std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hex_value(text[i + 1]);
    const int low = hex_value(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

const std::array<std::uint8_t, 4 * default_icon_size * default_icon_size>& default_window_icon() {
  // The logo drawn once: a ring in the primary green (#009874) on a near-black rounded tile
  // (#0f0f11), edges anti-aliased by coverage.
  static const auto icon = [] {
    std::array<std::uint8_t, 4 * default_icon_size * default_icon_size> pixels{};
    constexpr double size = default_icon_size, radius = 6.0, centre = size / 2.0;
    for (int y = 0; y < default_icon_size; ++y) {
      for (int x = 0; x < default_icon_size; ++x) {
        const double px = x + 0.5, py = y + 0.5;
        // Distance outside the rounded tile (negative inside).
        const double qx = std::max(std::abs(px - centre) - (centre - radius), 0.0);
        const double qy = std::max(std::abs(py - centre) - (centre - radius), 0.0);
        const double tile = std::clamp(radius - std::hypot(qx, qy) + 0.5, 0.0, 1.0);
        const double ring_distance = std::abs(std::hypot(px - centre, py - centre) - 9.0);
        const double ring = std::clamp(3.0 - ring_distance + 0.5, 0.0, 1.0);
        const auto mix = [&](double dark, double green) {
          return static_cast<std::uint8_t>(std::lround(dark + (green - dark) * ring));
        };
        std::uint8_t* p = &pixels[4 * (y * default_icon_size + x)];
        p[0] = mix(0x0f, 0x00);
        p[1] = mix(0x0f, 0x98);
        p[2] = mix(0x11, 0x74);
        p[3] = static_cast<std::uint8_t>(std::lround(255.0 * tile));
      }
    }
    return pixels;
  }();
  return icon;
}

}  // namespace kelu
