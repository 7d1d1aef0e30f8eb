// The "secure-store" plug-in over the system's credential store. Main thread only.

#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "result.hpp"
#include "shell/app_builder.hpp"

namespace kelu {

// What one operation of the system's credential store came to.
struct CredentialAnswer {
  // No credential service answers at all (no session bus, no service on it).
  bool unavailable = false;
  // The stored text (get), or nothing; the service's error text when it refused.
  Result<std::optional<std::string>> value = std::optional<std::string>();
};

// The system's credential store for the current user, records keyed by text under the
// application's identifier.
//
// Thread contract: calls on the main thread; each answers exactly once, later, on the main
// thread, without blocking it meanwhile.
class CredentialStore {
 public:
  using Done = std::function<void(CredentialAnswer)>;

  virtual ~CredentialStore() = default;
  virtual void get(const std::string& key, Done done) = 0;
  virtual void set(const std::string& key, const std::string& value, Done done) = 0;
  virtual void remove(const std::string& key, Done done) = 0;
};

// The Secret Service of the user's session, under `application_id`.
std::unique_ptr<CredentialStore> system_credential_store(const std::string& application_id);

// The "secure-store" plug-in: get {key} -> the text or null, set {key, value} -> null,
// delete {key} -> null (an absent key is no error). Records live in the system's credential
// store; when no credential service is available they live in this process's memory for the
// session only, and are never written to a file. The store is opened when the application
// starts, under the identifier of its context.
//
// Thread contract: main thread only.
class SecureStoreService : public StartingPluginService,
                           public std::enable_shared_from_this<SecureStoreService> {
 public:
  using OpenStore = std::function<std::unique_ptr<CredentialStore>(const std::string& id)>;

  explicit SecureStoreService(OpenStore open = system_credential_store);

  void start(PluginHost& host) override;
  bool handle(PluginCall& call) override;

 private:
  enum class Operation { get, set, remove };
  struct Pending {
    Operation operation;
    std::string key;
    std::string value;
    Responder responder;
  };

  void run(std::shared_ptr<Pending> pending);
  void run_in_memory(Pending& pending);

  OpenStore open_;
  std::unique_ptr<CredentialStore> system_;
  bool in_memory_ = false;
  std::map<std::string, std::string> memory_;
};

}  // namespace kelu
