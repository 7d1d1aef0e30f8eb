#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "docker/containers/job_container_commands.hpp"
#include "docker/docker_manager.hpp"
#include "docker/images/docker_commands.hpp"
#include "lib.hpp"
#include "page_generations.hpp"
#include "stream_offers.hpp"
#include "support/test_app.hpp"

namespace kelu::docker::testing {

// The Docker page commands dispatched as the page calls them, with a DockerManager of the
// given engine settings and an application whose main window records the page pushes.
class DockerCommandFixture : public ::testing::Test {
 protected:
  // Points the managed DockerManager at `address` (a proxy or a stand-in engine).
  void use_engine(const std::string& address,
                  std::chrono::milliseconds head_timeout = std::chrono::seconds(120)) {
    EngineClientSettings settings;
    settings.address = address;
    settings.head_timeout = head_timeout;
    auto manager = DockerManager::create(settings, monitor_limits);
    ASSERT_TRUE(manager.ok());
    pages = std::make_shared<PageGenerations>();
    manager->follow_pages(*pages);
    state = std::make_shared<ManagedState>();
    state->manage(std::make_shared<DockerManager>(std::move(*manager)));
    state->manage(offers);
  }

  // Dispatches one page call, sent by the page `page` (the current one of `pages` when not
  // given), and waits for its answer: the answer's JSON text, or "error: " followed by the
  // rejection's text.
  std::string call(const std::string& command, nlohmann::json arguments = nlohmann::json::object(),
                   std::chrono::seconds wait = std::chrono::seconds(60),
                   std::optional<PageGeneration> page = std::nullopt) {
    CommandTable table;
    add_docker_commands(table);
    add_job_container_commands(table);
    Dispatcher dispatcher(std::move(table), state, runtime);
    std::promise<Result<std::string>> answer;
    auto answered = answer.get_future();
    Request request{command, std::move(arguments), app,
                    Responder([&](Result<std::string> r) { answer.set_value(std::move(r)); }),
                    page.value_or(pages->current())};
    EXPECT_TRUE(dispatcher.dispatch_command(request)) << command;
    if (answered.wait_for(wait) != std::future_status::ready) return "no answer";
    auto result = answered.get();
    return result ? *result : "error: " + result.error();
  }

  // docker_download_from_container as the page reads it: the bytes under the answer's name
  // (claimed as the shell claims it for the page), or "error: " followed by the rejection's
  // text or by the failure that ended the bytes.
  std::string download(nlohmann::json arguments) {
    const std::string answer = call("docker_download_from_container", std::move(arguments));
    if (answer.starts_with("error: ") || answer == "no answer") return answer;
    const auto offered = nlohmann::json::parse(answer);
    auto stream = offers->claim(offered.at("stream").get<std::string>());
    if (!stream) return "nothing offered: " + answer;
    std::string bytes;
    std::vector<std::uint8_t> buffer(1 << 20);
    while (true) {
      auto read = stream->bytes->read(buffer.data(), buffer.size());
      if (!read) return "error: " + read.error();
      if (*read == 0) break;
      bytes.append(reinterpret_cast<const char*>(buffer.data()), *read);
    }
    return bytes;
  }

  // The scripts handed to the main window so far.
  std::vector<std::string> scripts() {
    std::vector<std::string> seen;
    app->loop.run_and_wait([&] { seen = app->main_view.scripts(); });
    return seen;
  }

  // The job container monitoring limits of the next use_engine.
  MonitorLimits monitor_limits;
  std::shared_ptr<::kelu::testing::TestApp> app = std::make_shared<::kelu::testing::TestApp>();
  std::shared_ptr<ManagedState> state = std::make_shared<ManagedState>();
  // The page generations that the managed DockerManager follows, as the shell's would.
  std::shared_ptr<PageGenerations> pages = std::make_shared<PageGenerations>();
  std::shared_ptr<StreamOffers> offers = std::make_shared<StreamOffers>();
  CommandRuntime runtime;
};

}  // namespace kelu::docker::testing
