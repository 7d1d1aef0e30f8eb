// The text of an HTTP response body as UTF-8. Pure; any thread.
#pragma once

#include <string>
#include <string_view>

namespace kelu {

// The text of a response body, as UTF-8. The encoding is the one named by the "charset"
// parameter of `content_type` (UTF-8, UTF-16LE, UTF-16BE or windows-1252 by any of their
// standard labels, matched without regard to case); UTF-8 when the header is not an ASCII media
// type, has no charset or names another encoding. A byte-order mark at the start decides the
// encoding instead and is removed. Bytes that do not decode become U+FFFD. Pure; any thread.
std::string decode_body_text(std::string_view body, std::string_view content_type);

}  // namespace kelu
