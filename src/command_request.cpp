// The page request, its responder and the answer values written as JSON.
#include "command_request.hpp"

namespace kelu {
Responder::Responder(Settle settle) : settle_(std::move(settle)) {}

Responder::Responder(Responder&& other) noexcept
    : settle_(std::move(other.settle_)), settled_(other.settled_.exchange(true)) {}

Responder::~Responder() {
  if (settle_) settle(fail("the command ended without an answer"));
}

void Responder::resolve(const AnswerValue& value) {
  settle(value.dump(-1, ' ', false, AnswerValue::error_handler_t::replace));
}

void Responder::reject(std::string text) { settle(fail(std::move(text))); }

void Responder::settle(Result<std::string> answer) {
  if (settled_.exchange(true)) return;
  settle_(std::move(answer));
}

}  // namespace kelu
