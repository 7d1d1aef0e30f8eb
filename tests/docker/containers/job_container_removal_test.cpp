// Job container removal against the stand-in engine: exact requests and failure texts.
#include "docker/containers/job_container_removal.hpp"

#include <gtest/gtest.h>

#include "docker/docker_command_fixture.hpp"
#include "docker/page_log_lines.hpp"
#include "support/stand_in_engine.hpp"

namespace kelu::docker {
namespace {

using kelu::testing::StandInEngine;
using Lines = std::vector<std::string>;

// The request line of each recorded request.
Lines request_lines(const std::vector<std::string>& requests) {
  Lines lines;
  for (const auto& request : requests) lines.push_back(request.substr(0, request.find("\r\n")));
  return lines;
}

class JobContainerRemovalTest : public testing::DockerCommandFixture {
 protected:
  void SetUp() override { use_engine(engine.address()); }
  StandInEngine engine;
};

TEST_F(JobContainerRemovalTest, RemoveStopsThenRemovesWhateverTheStopAnswers) {
  for (const unsigned stop_status : {204u, 304u, 404u, 500u}) {
    StandInEngine fresh;
    use_engine(fresh.address());
    fresh.answer_with({StandInEngine::reply(stop_status, ""), StandInEngine::reply(204, "")});
    EXPECT_EQ(call("docker_remove_container", {{"container", "zorvane-7"}}), "null");
    EXPECT_EQ(request_lines(fresh.requests()),
              (Lines{"POST /v1.47/containers/zorvane-7/stop HTTP/1.1",
                     "DELETE /v1.47/containers/zorvane-7 HTTP/1.1"}));
  }
  EXPECT_TRUE(scripts().empty());
}

TEST_F(JobContainerRemovalTest, ARemovalFailureIsLoggedAndAnswered) {
  engine.answer_with({StandInEngine::reply(404, R"({"message":"No such container: zorvane-7"})")});
  const std::string text =
      "Failed to remove container zorvane-7: Docker responded with status code 404: No such "
      "container: zorvane-7";
  EXPECT_EQ(call("docker_remove_container", {{"container", "zorvane-7"}}), "error: " + text);
  EXPECT_EQ(testing::page_log_lines(scripts()), Lines{text});

  // A reference that is not a container name sends nothing.
  StandInEngine untouched;
  use_engine(untouched.address());
  app = std::make_shared<::kelu::testing::TestApp>();
  EXPECT_EQ(call("docker_remove_container", {{"container", "zorvane-1/../images/x"}}),
            "error: Failed to remove container zorvane-1/../images/x: invalid container name");
  EXPECT_TRUE(untouched.requests().empty());
  EXPECT_EQ(testing::page_log_lines(scripts()),
            Lines{"Failed to remove container zorvane-1/../images/x: invalid container name"});
}

TEST_F(JobContainerRemovalTest, TheCleanUpRemovesOnlyLeftoverJobContainersAndGoesOnAfterFailures) {
  engine.answer_with({
      StandInEngine::reply(200, R"([
        {"Id":"a1","Names":["/zorvane-1"]},
        {"Id":"b2","Names":["/myzorvaneapp"]},
        {"Names":["/zorvane-2"]},
        {"Id":"d4","Names":["/zorvane_x"]},
        {"Id":"c3","Names":["/zorvane-3","/other"]}])"),
      StandInEngine::reply(204, ""),
      StandInEngine::reply(409, R"({"message":"cannot remove"})"),
      StandInEngine::reply(204, ""),
  });
  EXPECT_EQ(call("docker_remove_all_zorvane_containers"), "null");
  EXPECT_EQ(
      request_lines(engine.requests()),
      (Lines{"GET /v1.47/containers/json?all=true&size=false&filters=%7B%22name%22%3A%5B%22"
             "zorvane*%22%5D%7D HTTP/1.1",
             "POST /v1.47/containers/a1/stop HTTP/1.1", "DELETE /v1.47/containers/a1 HTTP/1.1",
             "POST /v1.47/containers/c3/stop HTTP/1.1", "DELETE /v1.47/containers/c3 HTTP/1.1"}));
  EXPECT_TRUE(scripts().empty());
}

TEST_F(JobContainerRemovalTest, AContainerThatARunIsMonitoringIsLeftAlone) {
  auto manager = DockerManager::create();
  ASSERT_TRUE(manager.ok());
  const auto summaries = nlohmann::json::parse(R"([
      {"Id":"a1","Names":["/zorvane-1"]},
      {"Id":"b2","Names":["/zorvane-2"]},
      {"Id":"c3","Names":["/zorvane-3"]}])");
  {
    auto by_name = MonitoredContainers::watch(manager->monitored_containers(), "zorvane-1", 0);
    auto by_id = MonitoredContainers::watch(manager->monitored_containers(), "zorvane-9", 0);
    by_id.add("b2");
    EXPECT_EQ(leftover_job_containers(summaries, *manager->monitored_containers()), Lines{"c3"});
  }
  EXPECT_EQ(leftover_job_containers(summaries, *manager->monitored_containers()),
            (Lines{"a1", "b2", "c3"}));
}

TEST_F(JobContainerRemovalTest, TheContainersOfRunsWhosePageIsGoneAreLeftovers) {
  auto manager = DockerManager::create();
  ASSERT_TRUE(manager.ok());
  PageGenerations pages;
  manager->follow_pages(pages);
  const auto& monitored = manager->monitored_containers();
  const auto summaries = nlohmann::json::parse(R"([
      {"Id":"a1","Names":["/zorvane-1"]},
      {"Id":"b2","Names":["/zorvane-2"]},
      {"Id":"c3","Names":["/zorvane-3"]}])");
  auto first_page = MonitoredContainers::watch(monitored, "zorvane-1", pages.begin_next());
  int woken = 0;
  first_page.on_let_go([&] { ++woken; });
  auto second_page = MonitoredContainers::watch(monitored, "zorvane-2", pages.begin_next());
  // The first page is gone: its run is let go and woken once, the second page's run is not.
  EXPECT_TRUE(first_page.let_go());
  EXPECT_FALSE(second_page.let_go());
  EXPECT_EQ(woken, 1);
  // A run that the gone page asked for before it went, starting only now, is let go at once.
  auto late = MonitoredContainers::watch(monitored, "zorvane-3", 1);
  EXPECT_TRUE(late.let_go());
  late.on_let_go([&] { ++woken; });
  EXPECT_EQ(woken, 2);
  first_page.add("a1");
  late.add("c3");
  EXPECT_EQ(leftover_job_containers(summaries, *monitored), (Lines{"a1", "c3"}));
  pages.begin_next();
  EXPECT_EQ(woken, 2);
  EXPECT_EQ(leftover_job_containers(summaries, *monitored), (Lines{"a1", "b2", "c3"}));
}

TEST_F(JobContainerRemovalTest, AListThatCannotBeHadFailsTheCleanUp) {
  engine.answer_with({StandInEngine::reply(500, R"({"message":"down"})")});
  EXPECT_EQ(call("docker_remove_all_zorvane_containers"),
            "error: Failed to list containers: Docker responded with status code 500: down");
  engine.answer_with({StandInEngine::reply(200, R"({"not":"a list"})")});
  const std::string odd = call("docker_remove_all_zorvane_containers");
  EXPECT_TRUE(
      odd.starts_with("error: Failed to list containers: Failed to deserialize JSON: "
                      "invalid type: map"))
      << odd;
  EXPECT_EQ(engine.requests().size(), 2u);  // nothing stopped or removed
  EXPECT_TRUE(scripts().empty());
}

}  // namespace
}  // namespace kelu::docker
