// One page request, its answer value and the responder that answers it once. The responder
// from any thread; each member states its rule.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

#include "app_handle.hpp"
#include "page_generations.hpp"
#include "result.hpp"

namespace kelu {

// The value a command answers; members keep the order in which the body wrote them.
using AnswerValue = nlohmann::ordered_json;

// Arguments a page call sent as raw bytes instead of JSON.
struct BytesPayload {
  std::vector<std::uint8_t> bytes;
};

// The arguments of one page call: the JSON value the page sent, or raw bytes.
using CommandArguments = std::variant<nlohmann::json, BytesPayload>;

// Settles one page call exactly once: with the compact JSON text of the answer, or with an
// error text. Any thread; later settlements are ignored. A responder destroyed before it was
// settled answers an error, so a page call never waits forever.
class Responder {
 public:
  // Receives the compact JSON text of a success, or the error text of a failure.
  using Settle = std::function<void(Result<std::string>)>;

  explicit Responder(Settle settle);
  Responder(Responder&& other) noexcept;
  Responder& operator=(Responder&&) = delete;
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;
  ~Responder();

  void resolve(const AnswerValue& value);
  void reject(std::string text);

 private:
  void settle(Result<std::string> answer);

  Settle settle_;
  std::atomic<bool> settled_{false};
};

// One page call as the shell hands it over.
struct Request {
  std::string command;
  CommandArguments arguments;
  std::shared_ptr<AppHandle> app;
  Responder responder;
  // The page that sent it: work it starts is let go once that page is gone.
  PageGeneration page = 0;
};

}  // namespace kelu
