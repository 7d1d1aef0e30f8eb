// Response bodies decoded to UTF-8 by their charset or byte-order mark.
#include "http/body_text.hpp"

#include <array>
#include <cstdint>
#include <optional>

#include "utf8.hpp"

namespace kelu {
namespace {

enum class Encoding { utf8, utf16le, utf16be, windows1252 };

struct Label {
  std::string_view name;
  Encoding encoding;
};

// The labels of the Encoding Standard for the encodings decoded here.
constexpr Label kLabels[] = {
    {"unicode-1-1-utf-8", Encoding::utf8},
    {"unicode11utf8", Encoding::utf8},
    {"unicode20utf8", Encoding::utf8},
    {"utf-8", Encoding::utf8},
    {"utf8", Encoding::utf8},
    {"x-unicode20utf8", Encoding::utf8},
    {"unicodefffe", Encoding::utf16be},
    {"utf-16be", Encoding::utf16be},
    {"csunicode", Encoding::utf16le},
    {"iso-10646-ucs-2", Encoding::utf16le},
    {"ucs-2", Encoding::utf16le},
    {"unicode", Encoding::utf16le},
    {"unicodefeff", Encoding::utf16le},
    {"utf-16", Encoding::utf16le},
    {"utf-16le", Encoding::utf16le},
    {"ansi_x3.4-1968", Encoding::windows1252},
    {"ascii", Encoding::windows1252},
    {"cp1252", Encoding::windows1252},
    {"cp819", Encoding::windows1252},
    {"csisolatin1", Encoding::windows1252},
    {"ibm819", Encoding::windows1252},
    {"iso-8859-1", Encoding::windows1252},
    {"iso-ir-100", Encoding::windows1252},
    {"iso8859-1", Encoding::windows1252},
    {"iso88591", Encoding::windows1252},
    {"iso_8859-1", Encoding::windows1252},
    {"iso_8859-1:1987", Encoding::windows1252},
    {"l1", Encoding::windows1252},
    {"latin1", Encoding::windows1252},
    {"us-ascii", Encoding::windows1252},
    {"windows-1252", Encoding::windows1252},
    {"x-cp1252", Encoding::windows1252},
};

// windows-1252 bytes 0x80 to 0x9F; the other bytes are their own code points.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

bool is_space(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

bool is_token(std::string_view s) {
  constexpr std::string_view kSeparators = "()<>@,;:\\\"/[]?={} \t";
  if (s.empty()) return false;
  for (char c : s) {
    if (kSeparators.find(c) != std::string_view::npos) return false;
  }
  return true;
}

// "type/subtype" made of tokens.
bool is_media_type(std::string_view essence) {
  const auto slash = essence.find('/');
  return slash != std::string_view::npos && is_token(essence.substr(0, slash)) &&
         is_token(essence.substr(slash + 1));
}

// The value of the first "charset" parameter of an ASCII media type.
std::optional<std::string> charset_parameter(std::string_view content_type) {
  for (char c : content_type) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\t') || byte > 0x7E) return std::nullopt;
  }
  const auto semicolon = content_type.find(';');
  if (!is_media_type(trim(content_type.substr(0, semicolon)))) return std::nullopt;
  std::size_t pos = semicolon;
  while (pos < content_type.size()) {
    ++pos;  // past ';'
    const auto equals = content_type.find_first_of("=;", pos);
    const auto name = trim(content_type.substr(pos, equals - pos));
    if (equals == std::string_view::npos || content_type[equals] == ';') {
      pos = equals;
      continue;
    }
    pos = equals + 1;
    while (pos < content_type.size() && is_space(content_type[pos])) ++pos;
    std::string value;
    if (pos < content_type.size() && content_type[pos] == '"') {
      for (++pos; pos < content_type.size() && content_type[pos] != '"'; ++pos) {
        if (content_type[pos] == '\\' && pos + 1 < content_type.size()) ++pos;
        value += content_type[pos];
      }
      pos = content_type.find(';', pos);
    } else {
      const auto end = content_type.find(';', pos);
      value = trim(content_type.substr(pos, end - pos));
      pos = end;
    }
    if (equals_ignoring_case(name, "charset")) return value;
  }
  return std::nullopt;
}

Encoding encoding_of(std::string_view content_type) {
  const auto label = charset_parameter(content_type);
  if (!label) return Encoding::utf8;
  const auto name = trim(*label);
  for (const auto& known : kLabels) {
    if (equals_ignoring_case(name, known.name)) return known.encoding;
  }
  return Encoding::utf8;
}

std::string decode_utf16_text(std::string_view bytes, bool big_endian) {
  const auto unit = [&](std::size_t i) -> char16_t {
    const auto first = static_cast<std::uint8_t>(bytes[i]);
    const auto second = static_cast<std::uint8_t>(bytes[i + 1]);
    return static_cast<char16_t>(big_endian ? (first << 8) | second : (second << 8) | first);
  };
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  for (; pos + 1 < bytes.size(); pos += 2) {
    const char16_t u = unit(pos);
    if (u < 0xD800 || u > 0xDFFF) {
      append_utf8(out, u);
    } else if (u <= 0xDBFF && pos + 3 < bytes.size() && unit(pos + 2) >= 0xDC00 &&
               unit(pos + 2) <= 0xDFFF) {
      append_utf8(out,
                  0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (unit(pos + 2) - 0xDC00));
      pos += 2;
    } else {
      out += kReplacementCharacter;
    }
  }
  if (pos < bytes.size()) out += kReplacementCharacter;
  return out;
}

std::string decode_windows1252_text(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    append_utf8(out, byte >= 0x80 && byte <= 0x9F ? kWindows1252High[byte - 0x80] : byte);
  }
  return out;
}

}  // namespace

std::string decode_body_text(std::string_view body, std::string_view content_type) {
  Encoding encoding = encoding_of(content_type);
  if (body.starts_with("\xEF\xBB\xBF")) {
    encoding = Encoding::utf8;
    body.remove_prefix(3);
  } else if (body.starts_with("\xFE\xFF")) {
    encoding = Encoding::utf16be;
    body.remove_prefix(2);
  } else if (body.starts_with("\xFF\xFE")) {
    encoding = Encoding::utf16le;
    body.remove_prefix(2);
  }
  switch (encoding) {
    case Encoding::utf16le:
      return decode_utf16_text(body, false);
    case Encoding::utf16be:
      return decode_utf16_text(body, true);
    case Encoding::windows1252:
      return decode_windows1252_text(body);
    case Encoding::utf8:
      break;
  }
  return lossy_utf8(body);
}

}  // namespace kelu
