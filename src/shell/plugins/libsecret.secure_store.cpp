// The credential store over libsecret: the Secret Service of the user's session.

#include <libsecret/secret.h>

#include "shell/plugins/secure_store_service.hpp"

namespace kelu {
namespace {

// Whether a failure means that no credential service answers: no session bus to connect to
// (or none that can be started), or no service owning the Secret Service's name on it.
bool service_unavailable(const GError* error) {
  if (error->domain == G_IO_ERROR || error->domain == G_SPAWN_ERROR) return true;
  if (error->domain != G_DBUS_ERROR) return false;
  switch (error->code) {
    case G_DBUS_ERROR_SERVICE_UNKNOWN:
    case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
    case G_DBUS_ERROR_NO_SERVER:
    case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
    case G_DBUS_ERROR_SPAWN_FORK_FAILED:
    case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
    case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
    case G_DBUS_ERROR_SPAWN_FAILED:
    case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
      return true;
    default:
      return false;
  }
}

CredentialAnswer failure(GError* error) {
  CredentialAnswer answer;
  answer.unavailable = service_unavailable(error);
  answer.value = fail(std::string("secure store: ") + error->message);
  g_error_free(error);
  return answer;
}

// The caller's completion, carried through libsecret's callback.
struct Call {
  CredentialStore::Done done;
};

Call* call_of(CredentialStore::Done done) { return new Call{std::move(done)}; }

void looked_up(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Call> call(static_cast<Call*>(data));
  GError* error = nullptr;
  gchar* text = secret_password_lookup_finish(result, &error);
  if (error != nullptr) return call->done(failure(error));
  CredentialAnswer answer;
  if (text != nullptr) {
    answer.value = std::optional<std::string>(text);
    secret_password_free(text);
  }
  call->done(std::move(answer));
}

void stored(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Call> call(static_cast<Call*>(data));
  GError* error = nullptr;
  if (!secret_password_store_finish(result, &error) && error != nullptr) {
    return call->done(failure(error));
  }
  call->done({});
}

void cleared(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Call> call(static_cast<Call*>(data));
  GError* error = nullptr;
  // FALSE without an error: there was no such record, which is no failure.
  if (!secret_password_clear_finish(result, &error) && error != nullptr) {
    return call->done(failure(error));
  }
  call->done({});
}

class SecretServiceStore : public CredentialStore {
 public:
  explicit SecretServiceStore(const std::string& application_id)
      : name_(application_id), label_prefix_(application_id + ": ") {
    schema_.name = name_.c_str();
    schema_.flags = SECRET_SCHEMA_NONE;
    schema_.attributes[0] = {"key", SECRET_SCHEMA_ATTRIBUTE_STRING};
    schema_.attributes[1] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
  }

  void get(const std::string& key, Done done) override {
    secret_password_lookup(&schema_, nullptr, looked_up, call_of(std::move(done)), "key",
                           key.c_str(), nullptr);
  }

  void set(const std::string& key, const std::string& value, Done done) override {
    const std::string label = label_prefix_ + key;
    secret_password_store(&schema_, SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(),
                          nullptr, stored, call_of(std::move(done)), "key", key.c_str(), nullptr);
  }

  void remove(const std::string& key, Done done) override {
    secret_password_clear(&schema_, nullptr, cleared, call_of(std::move(done)), "key", key.c_str(),
                          nullptr);
  }

 private:
  std::string name_;
  std::string label_prefix_;
  SecretSchema schema_{};
};

}  // namespace

std::unique_ptr<CredentialStore> system_credential_store(const std::string& application_id) {
  return std::make_unique<SecretServiceStore>(application_id);
}

}  // namespace kelu
