// HMAC-SHA256, implemented per platform library. Any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kelu {

using Sha256Digest = std::array<std::uint8_t, 32>;

// HMAC-SHA256 (RFC 2104) of the bytes of `data` under the bytes of `key`. Any thread.
Sha256Digest hmac_sha256(std::string_view key, std::string_view data);

}  // namespace kelu
