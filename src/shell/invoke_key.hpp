// The per-launch invoke key that tells the application's own page apart. Any thread.

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kelu {

// Z85 text of bytes whose count is a multiple of 4; nothing otherwise.
std::optional<std::string> z85_encode(std::span<const std::uint8_t> bytes);

// The invoke key of this process: 16 random bytes as Z85 (20 characters). Made once per launch,
// held in memory only. Any thread.
std::string make_invoke_key();

// Compares a presented key with the process's key in time that does not depend on where they
// differ. Any thread.
bool invoke_key_matches(std::string_view presented, std::string_view key);

}  // namespace kelu
