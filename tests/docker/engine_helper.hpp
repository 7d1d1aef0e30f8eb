#pragma once

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <string>
#include <thread>

#include "docker/engine/engine_client.hpp"
#include "support/run_awaitable.hpp"
#include "support/test_engine.hpp"

namespace kelu::docker::testing {

// Direct requests to the real engine in its own API version, for setting up and checking the
// state that a test's commands work on. Every image it makes is new (an id of its own), so
// tests running at the same time never share images or containers.
class EngineHelper {
 public:
  explicit EngineHelper(const std::string& api_version) : client_(settings(api_version)) {
    worker_ = std::thread([this] { context_.run(); });
  }
  ~EngineHelper() {
    guard_.reset();
    worker_.join();
  }

  // The body of a successful request; a failed one fails the test and gives "".
  std::string send(EngineRequest request) {
    const std::string what = request.method + " " + request.path;
    auto answer = kelu::testing::run_awaitable(context_, client_.send(std::move(request)));
    EXPECT_TRUE(answer.ok()) << what << ": " << answer.error();
    return answer ? *answer : "";
  }
  // Whether the request succeeds.
  bool succeeds(EngineRequest request) {
    return kelu::testing::run_awaitable(context_, client_.send(std::move(request))).ok();
  }

  // A new image "{repository}:{tag}" on top of kelu-test/busybox:1, with an id of its own.
  void make_image(const std::string& repository, const std::string& tag) {
    const std::string helper =
        "kelu-helper-" + std::to_string(getpid()) + "-" + tag + std::to_string(++made_);
    EngineRequest create = engine_request("POST", "/containers/create", {{"name", helper}});
    create.body = R"({"Image":"kelu-test/busybox:1","Cmd":["true"]})";
    send(create);
    send(engine_request("POST", "/commit",
                        {{"container", helper},
                         {"repo", repository},
                         {"tag", tag},
                         {"changes", "LABEL kelu.test.unique=" + repository + ":" + tag}}));
    send(engine_request("DELETE", "/containers/" + helper));
  }

  void tag(const std::string& image, const std::string& repository, const std::string& tag) {
    send(engine_request("POST", "/images/" + image + "/tag", {{"repo", repository}, {"tag", tag}}));
  }

  // Pushes a local image to the test registry.
  void push(const std::string& repository, const std::string& tag) {
    EngineRequest request =
        engine_request("POST", "/images/" + repository + "/push", {{"tag", tag}});
    request.headers.emplace_back("X-Registry-Auth", "e30=");  // "{}": no credentials
    const std::string progress = send(request);
    EXPECT_EQ(progress.find("\"error\""), std::string::npos) << progress;
  }

  // Removes an image by name (untagging it), ignoring failures.
  void remove_image(const std::string& image) {
    (void)succeeds(engine_request("DELETE", "/images/" + image, {{"force", "true"}}));
  }

  bool image_exists(const std::string& image) {
    return succeeds(engine_request("GET", "/images/" + image + "/json"));
  }

  // Creates (does not start) a container of `image` named `name`.
  void create_container(const std::string& name, const std::string& image) {
    EngineRequest create = engine_request("POST", "/containers/create", {{"name", name}});
    create.body = R"({"Image":")" + image + R"(","Cmd":["sleep","600"]})";
    send(create);
  }

  bool container_exists(const std::string& name) {
    return succeeds(engine_request("GET", "/containers/" + name + "/json"));
  }

  void remove_container(const std::string& name) {
    (void)succeeds(engine_request("DELETE", "/containers/" + name, {{"force", "true"}}));
  }

 private:
  static EngineClientSettings settings(const std::string& api_version) {
    EngineClientSettings settings;
    settings.address = kelu::testing::real_engine_address();
    settings.version_prefix = "/v" + api_version;
    return settings;
  }

  EngineClient client_;
  boost::asio::io_context context_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard_{
      context_.get_executor()};
  std::thread worker_;
  int made_ = 0;
};

}  // namespace kelu::docker::testing
