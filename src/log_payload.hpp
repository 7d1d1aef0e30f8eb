// The page log payload of one container output line. Pure; any thread.
#pragma once

#include <string>
#include <string_view>

#include "json_cursor.hpp"

namespace kelu {

// True when the whole text is exactly one JSON value under RFC 8259: UTF-8 throughout, JSON
// white space (space, tab, line feed, carriage return) allowed around the value, no byte-order
// mark, no lone surrogate escapes, nesting below kMaxJsonDepth.
bool is_strict_json_text(std::string_view text);

// The text as a JSON string literal: quotation mark, reverse solidus and control characters
// below U+0020 escaped (\b \f \n \r \t, else \u00xx in lower case), everything else kept.
// Ill-formed UTF-8 becomes U+FFFD, one per maximal ill-formed subpart.
std::string json_string_literal(std::string_view text);

// The argument a page log hook receives for one line: the line itself when it is one JSON
// value, else the line as a JSON string.
std::string log_payload(std::string text);

}  // namespace kelu
