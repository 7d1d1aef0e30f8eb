// UTF-8 decoding, encoding and repair. Pure; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelu {

// Decodes one UTF-8 scalar value at `pos` (which must be inside `s`). On success returns the
// code point and advances `pos` past it; on failure advances `pos` past the maximal ill-formed
// subpart and returns nothing. Pure; any thread.
std::optional<char32_t> decode_utf8(std::string_view s, std::size_t& pos);

// Appends the UTF-8 form of a scalar value (surrogates are not scalar values: the caller never
// passes one). Pure; any thread.
void append_utf8(std::string& out, char32_t code_point);

// The UTF-8 encoding of U+FFFD REPLACEMENT CHARACTER.
inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Whether the whole text is well-formed UTF-8. Pure; any thread.
bool is_valid_utf8(std::string_view text);

// The text with every ill-formed UTF-8 sequence replaced by U+FFFD, one per maximal ill-formed
// subpart (the rule the page log bridge applies too). Pure; any thread.
std::string lossy_utf8(std::string_view text);

}  // namespace kelu
