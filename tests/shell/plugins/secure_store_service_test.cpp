// Tests of the "secure-store" plug-in over a scripted credential store.

#include <gtest/gtest.h>

#include <deque>

#include "shell/plugin_host_stub.hpp"
#include "shell/plugins/secure_store_service.hpp"

namespace kelu {
namespace {

using nlohmann::json;

// A credential store that keeps its records and answers as a test tells it: each call waits
// in `pending` until answer() settles it, as the real store answers later.
class ScriptedStore : public CredentialStore {
 public:
  struct Shared {
    std::map<std::string, std::string> records;
    std::deque<std::function<void()>> pending;
    std::string opened_for;
    bool unavailable = false;
    std::string refusal;
  };

  explicit ScriptedStore(Shared& shared) : shared_(shared) {}

  void get(const std::string& key, Done done) override {
    queue(std::move(done), [this, key] {
      const auto it = shared_.records.find(key);
      return it == shared_.records.end() ? std::optional<std::string>()
                                         : std::optional<std::string>(it->second);
    });
  }
  void set(const std::string& key, const std::string& value, Done done) override {
    queue(std::move(done), [this, key, value] {
      shared_.records[key] = value;
      return std::optional<std::string>();
    });
  }
  void remove(const std::string& key, Done done) override {
    queue(std::move(done), [this, key] {
      shared_.records.erase(key);
      return std::optional<std::string>();
    });
  }

 private:
  void queue(Done done, std::function<std::optional<std::string>()> effect) {
    shared_.pending.push_back([this, done = std::move(done), effect = std::move(effect)] {
      CredentialAnswer answer;
      if (shared_.unavailable) {
        answer.unavailable = true;
        answer.value = fail("secure store: Could not connect: No such file or directory");
      } else if (!shared_.refusal.empty()) {
        answer.value = fail(shared_.refusal);
      } else {
        answer.value = effect();
      }
      done(std::move(answer));
    });
  }

  Shared& shared_;
};

class SecureStoreServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    service = std::make_shared<SecureStoreService>([this](const std::string& id) {
      system.opened_for = id;
      return std::make_unique<ScriptedStore>(system);
    });
    service->start(host);
  }

  // Sends the call and answers every call the store holds; the page's answer.
  std::string call(const std::string& command, json arguments) {
    std::string answer = "unanswered";
    PluginCall plugin_call{
        command, std::move(arguments), "main", nullptr,
        Responder([&](Result<std::string> r) { answer = r ? *r : "error: " + r.error(); })};
    if (!service->handle(plugin_call)) return "not a command";
    while (!system.pending.empty()) {
      auto next = std::move(system.pending.front());
      system.pending.pop_front();
      next();
    }
    return answer;
  }

  ScriptedStore::Shared system;
  testing::StubPluginHost host;
  std::shared_ptr<SecureStoreService> service;
};

TEST_F(SecureStoreServiceTest, OpensTheSystemStoreUnderTheApplicationsIdentifier) {
  EXPECT_EQ(system.opened_for, "com.zorvane.tovak.desktop");
}

TEST_F(SecureStoreServiceTest, RoundTripsThroughTheSystemStore) {
  EXPECT_EQ(call("get", {{"key", "accessToken"}}), "null");
  EXPECT_EQ(call("set", {{"key", "accessToken"}, {"value", "t-1"}}), "null");
  EXPECT_EQ(system.records.at("accessToken"), "t-1");
  EXPECT_EQ(call("set", {{"key", "accessToken"}, {"value", "t-2 \"quoted\""}}), "null");
  EXPECT_EQ(call("get", {{"key", "accessToken"}}), R"("t-2 \"quoted\"")");
  EXPECT_EQ(call("delete", {{"key", "accessToken"}}), "null");
  EXPECT_EQ(call("delete", {{"key", "accessToken"}}), "null");
  EXPECT_EQ(call("get", {{"key", "accessToken"}}), "null");
}

TEST_F(SecureStoreServiceTest, WithoutACredentialServiceKeepsRecordsInMemory) {
  system.unavailable = true;
  EXPECT_EQ(call("get", {{"key", "device"}}), "null");
  EXPECT_EQ(call("set", {{"key", "device"}, {"value", "d-1"}}), "null");
  EXPECT_EQ(call("get", {{"key", "device"}}), "\"d-1\"");
  // The session stays in memory even when a service turns up later.
  system.unavailable = false;
  EXPECT_EQ(call("get", {{"key", "device"}}), "\"d-1\"");
  EXPECT_TRUE(system.pending.empty());
  EXPECT_TRUE(system.records.empty());
  EXPECT_EQ(call("delete", {{"key", "device"}}), "null");
  EXPECT_EQ(call("get", {{"key", "device"}}), "null");
}

TEST_F(SecureStoreServiceTest, ARefusingServiceRejectsWithItsError) {
  system.refusal = "secure store: Cannot create an item in a locked collection";
  EXPECT_EQ(call("set", {{"key", "device"}, {"value", "d-1"}}),
            "error: secure store: Cannot create an item in a locked collection");
  system.refusal.clear();
  EXPECT_EQ(call("get", {{"key", "device"}}), "null");
}

TEST_F(SecureStoreServiceTest, RejectsMissingArguments) {
  const struct {
    const char* command;
    json arguments;
    std::string answer;
  } cases[] = {
      {"get", json::object(), "error: invalid args `key`: expected a string"},
      {"set", {{"key", "device"}}, "error: invalid args `value`: expected a string"},
      {"set", {{"key", 1}, {"value", "v"}}, "error: invalid args `key`: expected a string"},
      {"delete", json::array(), "error: invalid args `key`: expected a string"},
      {"clear", {{"key", "device"}}, "not a command"},
  };
  for (const auto& c : cases) EXPECT_EQ(call(c.command, c.arguments), c.answer) << c.command;
}

}  // namespace
}  // namespace kelu
