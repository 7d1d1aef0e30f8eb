// The "secure-store" plug-in: records in the credential store, else in memory for the session.

#include "shell/plugins/secure_store_service.hpp"
#include "shell/plugin_arguments.hpp"

namespace kelu {

SecureStoreService::SecureStoreService(OpenStore open) : open_(std::move(open)) {}

void SecureStoreService::start(PluginHost& host) {
  system_ = open_(host.context().identity.identifier);
}

bool SecureStoreService::handle(PluginCall& call) {
  Operation operation;
  if (call.command == "get") {
    operation = Operation::get;
  } else if (call.command == "set") {
    operation = Operation::set;
  } else if (call.command == "delete") {
    operation = Operation::remove;
  } else {
    return false;
  }
  auto key = text_argument(call.arguments, "key");
  if (!key) return call.responder.reject(key.error()), true;
  std::string value;
  if (operation == Operation::set) {
    auto text = text_argument(call.arguments, "value");
    if (!text) return call.responder.reject(text.error()), true;
    value = std::move(*text);
  }
  run(std::make_shared<Pending>(
      Pending{operation, std::move(*key), std::move(value), std::move(call.responder)}));
  return true;
}

void SecureStoreService::run(std::shared_ptr<Pending> pending) {
  if (in_memory_) return run_in_memory(*pending);
  auto done = [self = shared_from_this(), pending](CredentialAnswer answer) {
    // Once the session has no credential service, it has none for good: this and every
    // later record stays in memory.
    if (answer.unavailable) {
      self->in_memory_ = true;
      return self->run_in_memory(*pending);
    }
    if (!answer.value) return pending->responder.reject(answer.value.error());
    const auto& text = *answer.value;
    pending->responder.resolve(text ? AnswerValue(*text) : AnswerValue(nullptr));
  };
  switch (pending->operation) {
    case Operation::get:
      return system_->get(pending->key, std::move(done));
    case Operation::set:
      return system_->set(pending->key, pending->value, std::move(done));
    case Operation::remove:
      return system_->remove(pending->key, std::move(done));
  }
}

void SecureStoreService::run_in_memory(Pending& pending) {
  switch (pending.operation) {
    case Operation::get: {
      const auto it = memory_.find(pending.key);
      return pending.responder.resolve(it == memory_.end() ? AnswerValue(nullptr)
                                                           : AnswerValue(it->second));
    }
    case Operation::set:
      memory_[pending.key] = pending.value;
      break;
    case Operation::remove:
      memory_.erase(pending.key);
      break;
  }
  pending.responder.resolve(nullptr);
}

}  // namespace kelu
