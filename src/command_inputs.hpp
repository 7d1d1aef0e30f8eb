// The inputs of one page request, as command bodies read them. Used by the thread that runs the
// body.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_request.hpp"
#include "managed_state.hpp"
#include "result.hpp"

namespace kelu {

// Takes the inputs of one request: managed records by type and page arguments by key. Each
// taker answers the value or the dispatcher's error text for that input; a body takes its
// inputs in its own order and stops at the first failure.
class CommandInputs {
 public:
  CommandInputs(Request request, std::shared_ptr<const ManagedState> state);

  const std::string& command() const { return request_.command; }
  AppHandle& app() const { return *request_.app; }
  const std::shared_ptr<AppHandle>& app_handle() const { return request_.app; }
  Responder& responder() { return request_.responder; }
  // The page that sent the request (PageGenerations).
  PageGeneration page() const { return request_.page; }

  template <typename T>
  Result<std::shared_ptr<T>> managed(std::string_view key) const {
    auto record = state_->get<T>();
    if (!record) return fail(not_managed(key));
    return record;
  }

  Result<std::string> required_text(std::string_view key) const;
  Result<std::optional<std::string>> optional_text(std::string_view key) const;
  Result<std::optional<bool>> optional_bool(std::string_view key) const;
  Result<std::optional<std::vector<std::string>>> optional_text_list(std::string_view key) const;

 private:
  std::string not_managed(std::string_view key) const;
  std::string invalid_args(std::string_view key, std::string_view reason) const;
  // The member for `key`; nullptr when absent; an error for a bytes payload.
  Result<const nlohmann::json*> member(std::string_view key) const;

  Request request_;
  std::shared_ptr<const ManagedState> state_;
};

}  // namespace kelu
