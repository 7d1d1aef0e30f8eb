// The page request, its responder and the answer values written as JSON.
#include "command_request.hpp"

#include <array>
#include <cstring>

namespace kelu {
namespace {

// A byte sequence as the JSON array of its values, written directly into a text of its exact
// length: the bytes of a large answer never become one JSON number each.
std::string byte_array_text(const std::vector<std::uint8_t>& bytes) {
  static const auto decimals = [] {
    std::array<std::string, 256> table;
    for (unsigned value = 0; value < 256; ++value) table[value] = std::to_string(value);
    return table;
  }();
  std::size_t length = 2 + (bytes.empty() ? 0 : bytes.size() - 1);
  for (const std::uint8_t byte : bytes) length += decimals[byte].size();
  std::string text(length, ',');
  char* out = text.data();
  *out++ = '[';
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::string& decimal = decimals[bytes[i]];
    std::memcpy(out, decimal.data(), decimal.size());
    out += decimal.size() + 1;  // past the comma already there
  }
  text.back() = ']';
  return text;
}

}  // namespace

Responder::Responder(Settle settle) : settle_(std::move(settle)) {}

Responder::Responder(Responder&& other) noexcept
    : settle_(std::move(other.settle_)), settled_(other.settled_.exchange(true)) {}

Responder::~Responder() {
  if (settle_) settle(fail("the command ended without an answer"));
}

void Responder::resolve(const AnswerValue& value) {
  if (value.is_binary()) {
    settle(byte_array_text(value.get_binary()));
    return;
  }
  settle(value.dump(-1, ' ', false, AnswerValue::error_handler_t::replace));
}

void Responder::reject(std::string text) { settle(fail(std::move(text))); }

void Responder::settle(Result<std::string> answer) {
  if (settled_.exchange(true)) return;
  settle_(std::move(answer));
}

}  // namespace kelu
