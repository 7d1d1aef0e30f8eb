// Hexadecimal and base64 texts of bytes. Pure; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelu {

// Lower-case hexadecimal, two characters per byte, high nibble first.
std::string to_lower_hex(std::span<const std::uint8_t> bytes);

// Standard base64 (RFC 4648 alphabet) with "=" padding.
std::string to_base64(std::span<const std::uint8_t> bytes);

// The bytes of standard base64 text with its "=" padding; nothing when the text is not exactly
// that (other characters, missing or misplaced padding, non-zero trailing bits).
std::optional<std::vector<std::uint8_t>> from_base64(std::string_view text);

}  // namespace kelu
