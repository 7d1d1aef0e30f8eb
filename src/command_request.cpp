#include "command_request.hpp"

namespace kelu {
namespace {

// A byte sequence as the JSON array of its values, written directly: the bytes of a large
// answer never become one JSON number each.
std::string byte_array_text(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  text.reserve(bytes.size() * 4 + 2);
  text += '[';
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) text += ',';
    const unsigned value = bytes[i];
    if (value >= 100) text += static_cast<char>('0' + value / 100);
    if (value >= 10) text += static_cast<char>('0' + value / 10 % 10);
    text += static_cast<char>('0' + value % 10);
  }
  text += ']';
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
