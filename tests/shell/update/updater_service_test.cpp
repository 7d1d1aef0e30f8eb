// Tests of the "updater" plug-in against an update host on loopback.

#include "shell/update/updater_service.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "security/text_encoding.hpp"
#include "shell/fake_plugin_host.hpp"
#include "support/loopback_http_server.hpp"
#include "support/minisign_keys.hpp"
#include "update_package_maker.hpp"

namespace kelu {
namespace {

using nlohmann::json;

std::string as_text(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// The update host on loopback: the manifest at /version.json and the package at /package.
class UpdaterServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelu-updater-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    program_ = dir_ / "KELU_AI";
    std::ofstream(program_) << "the running program";

    std::mt19937 random(7);
    new_program_.resize(300'000);
    for (auto& c : new_program_) c = static_cast<char>(random());
    package_ = as_text(testing::tar_package({{"KELU_AI", new_program_}}));
    served_package_ = package_;
    signature_ = keys_.sign(package_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  testing::HttpReply serve(const std::string& request) {
    if (request.starts_with("GET /version.json ")) {
      const json manifest = {
          {"version", version_},
          {"notes", "Faster jobs"},
          {"pub_date", "2026-12-01T00:00:00Z"},
          {"platforms",
           {{"linux-x86_64",
             {{"url", server_.origin() + "/package"},
              {"signature",
               to_base64(std::span(reinterpret_cast<const std::uint8_t*>(signature_.data()),
                                   signature_.size()))}}}}}};
      return {testing::http_response(200, "application/json", manifest.dump())};
    }
    if (request.starts_with("GET /package ") && !package_missing_) {
      return {testing::http_response(200, "application/octet-stream", served_package_)};
    }
    return {testing::http_response(404, "", "")};
  }

  std::string call(const std::string& command, json arguments = json::object()) {
    testing::AnswerWaiter waiter;
    PluginCall plugin_call{command, std::move(arguments), "main", nullptr, waiter.responder()};
    if (!service_->handle(plugin_call)) return "not a command";
    return waiter.wait();
  }

  void start_service(const std::string& pubkey) {
    host_ = std::make_unique<testing::FakePluginHost>(
        testing::plugin_test_context(server_.origin() + "/version.json", pubkey));
    service_ = std::make_unique<UpdaterService>(
        UpdaterService::Options{"linux-x86_64", program_, std::nullopt}, resources_);
    service_->start(*host_);
  }

  // The offer of a check, which must find one.
  json offer() {
    const auto answer = json::parse(call("check"), nullptr, false);
    EXPECT_TRUE(answer.is_object()) << answer;
    return answer;
  }

  testing::MinisignKeys keys_;
  std::filesystem::path dir_, program_;
  std::string new_program_, package_, served_package_, signature_;
  std::string version_ = "0.3.0";
  bool package_missing_ = false;
  testing::LoopbackHttpServer server_{[this](const std::string& r) { return serve(r); }};
  std::shared_ptr<ResourceTable> resources_ = std::make_shared<ResourceTable>();
  std::unique_ptr<testing::FakePluginHost> host_;
  std::unique_ptr<UpdaterService> service_;
};

TEST_F(UpdaterServiceTest, ChecksDownloadsWithProgressAndInstalls) {
  start_service(keys_.public_key_file());
  const json answer = offer();
  EXPECT_EQ(answer["available"], true);
  EXPECT_EQ(answer["currentVersion"], "0.2.1");
  EXPECT_EQ(answer["version"], "0.3.0");
  EXPECT_EQ(answer["date"], "2026-12-01T00:00:00Z");
  EXPECT_EQ(answer["body"], "Faster jobs");
  EXPECT_EQ(answer["rawJson"]["notes"], "Faster jobs");
  const auto rid = answer["rid"].get<std::int64_t>();
  EXPECT_TRUE(server_.requests().front().find("\r\nAccept: application/json\r\n") !=
              std::string::npos);

  EXPECT_EQ(call("install", {{"rid", rid}}), "error: the update has not been downloaded");
  EXPECT_EQ(call("download", {{"rid", rid}}), "null");

  const auto events = host_->events();
  ASSERT_GE(events.size(), 3u);
  std::uint64_t received = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const auto& [name, payload] = events[i];
    EXPECT_EQ(name, "updater://download");
    EXPECT_EQ(payload["rid"], rid);
    const std::string kind = payload["event"];
    if (i == 0) {
      EXPECT_EQ(kind, "Started");
      EXPECT_EQ(payload["data"]["contentLength"], package_.size());
    } else if (i + 1 == events.size()) {
      EXPECT_EQ(kind, "Finished");
    } else {
      EXPECT_EQ(kind, "Progress");
      received += payload["data"]["chunkLength"].get<std::uint64_t>();
    }
  }
  EXPECT_EQ(received, package_.size());
  EXPECT_GT(events.size(), 3u);  // the package came in more than one chunk
  EXPECT_EQ(testing::read_file_text(program_), "the running program");

  EXPECT_EQ(call("install", {{"rid", rid}}), "null");
  EXPECT_EQ(testing::read_file_text(program_), new_program_);
}

TEST_F(UpdaterServiceTest, KeepsOneOfferPerManifestAndDropsOnesNoLongerAnswered) {
  start_service(keys_.public_key_file());
  const auto first = offer()["rid"].get<std::int64_t>();
  EXPECT_EQ(offer()["rid"], first);  // the same manifest again: the same offer

  version_ = "0.4.0";
  const auto second = offer()["rid"].get<std::int64_t>();
  EXPECT_NE(second, first);
  EXPECT_EQ(call("download", {{"rid", first}}),
            "error: resource id " + std::to_string(first) + " is invalid");

  // A downloaded offer stays for its install, whatever later checks answer.
  EXPECT_EQ(call("download", {{"rid", second}}), "null");
  version_ = "0.2.1";
  EXPECT_EQ(call("check"), "null");
  EXPECT_EQ(call("install", {{"rid", second}}), "null");
  EXPECT_EQ(testing::read_file_text(program_), new_program_);

  // Once nothing is offered, the next check drops an offer that was never downloaded.
  version_ = "0.5.0";
  const auto third = offer()["rid"].get<std::int64_t>();
  version_ = "0.2.1";
  EXPECT_EQ(call("check"), "null");
  EXPECT_EQ(resources_->get<Resource>(third), nullptr);
}

TEST_F(UpdaterServiceTest, APackageThatDoesNotVerifyChangesNothing) {
  start_service(keys_.public_key_file());
  served_package_[served_package_.size() / 2] ^= 0x20;
  const auto rid = offer()["rid"];
  EXPECT_EQ(call("download_and_install", {{"rid", rid}}),
            "error: Failed to verify the update: the update signature does not match the package");
  EXPECT_EQ(call("install", {{"rid", rid}}), "error: the update has not been downloaded");
  EXPECT_EQ(testing::read_file_text(program_), "the running program");

  testing::MinisignKeys stranger;
  start_service(stranger.public_key_file());
  served_package_ = package_;
  EXPECT_EQ(call("download", {{"rid", offer()["rid"]}}),
            "error: Failed to verify the update: the update was signed with another key");
  EXPECT_EQ(testing::read_file_text(program_), "the running program");
}

TEST_F(UpdaterServiceTest, NoOfferForTheRunningOrAnOlderVersion) {
  start_service(keys_.public_key_file());
  for (const char* version : {"0.2.1", "0.2.0", "v0.1.9"}) {
    version_ = version;
    EXPECT_EQ(call("check"), "null") << version;
  }
  EXPECT_EQ(call("download", {{"rid", 999}}), "error: resource id 999 is invalid");
  EXPECT_EQ(call("install", json::object()), "error: invalid args `rid`: expected an integer");
  EXPECT_EQ(call("rollback"), "not a command");
}

TEST_F(UpdaterServiceTest, CheckAndDownloadFailuresAreAnswered) {
  start_service(keys_.public_key_file());
  const auto rid = offer()["rid"];
  package_missing_ = true;
  EXPECT_EQ(call("download", {{"rid", rid}}),
            "error: Failed to download the update: the update host answered status 404");
  version_ = "not-a-version";
  EXPECT_EQ(call("check"),
            "error: Failed to check for updates: the update manifest's version not-a-version is "
            "not valid");

  start_service("bG9jYWxuZXQtbWFkZS11cC11cGRhdGUta2V5LTAwMDE=");
  version_ = "0.3.0";
  EXPECT_EQ(call("download", {{"rid", offer()["rid"]}}),
            "error: Failed to download the update: the update public key is not a minisign "
            "public key");
  EXPECT_EQ(testing::read_file_text(program_), "the running program");
}

}  // namespace
}  // namespace kelu
