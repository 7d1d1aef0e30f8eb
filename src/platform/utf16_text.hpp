// UTF-16 text to UTF-8 and back. Pure; any thread.
#pragma once

#include <string>
#include <string_view>

namespace kelu {

// UTF-16 text as UTF-8, every unpaired surrogate replaced by U+FFFD. NULs are kept. Any thread.
std::string utf8_from_utf16(std::u16string_view text);

// UTF-16 text as UTF-8 (as utf8_from_utf16) without its trailing NULs; NULs inside it stay.
// Any thread.
std::string utf8_without_trailing_nuls(std::u16string_view text);

// UTF-8 text as UTF-16, every ill-formed sequence replaced by U+FFFD. NULs are kept. Any thread.
std::u16string utf16_from_utf8(std::string_view text);

}  // namespace kelu
