// Text at the edge of the Windows API. Windows builds only; any thread.
#pragma once

#include <string>
#include <string_view>

// Text at the edge of the Windows API, whose wide strings are UTF-16. Windows builds only; any
// thread.
namespace kelu::win32 {

// UTF-8 as a wide string (ill-formed sequences become U+FFFD).
std::wstring wide(std::string_view utf8);

// A wide string as UTF-8 (unpaired surrogates become U+FFFD).
std::string narrow(std::wstring_view text);

// The system's message for an error code, without its line break, then " (os error ", the
// code in decimal and ")".
std::string os_error_text(unsigned long code);

}  // namespace kelu::win32
