#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kelu {

// Lower-case hexadecimal, two characters per byte, high nibble first.
std::string to_lower_hex(std::span<const std::uint8_t> bytes);

// Standard base64 (RFC 4648 alphabet) with "=" padding.
std::string to_base64(std::span<const std::uint8_t> bytes);

}  // namespace kelu
