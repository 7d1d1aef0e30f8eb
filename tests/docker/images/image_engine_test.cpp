#include <gtest/gtest.h>

#include <future>

#include "docker/docker_command_fixture.hpp"
#include "docker/engine_helper.hpp"
#include "support/engine_proxy.hpp"
#include "support/test_engine.hpp"

namespace kelu::docker {
namespace {

using Fault = kelu::testing::EngineProxy::Fault;
using kelu::testing::test_registry;
using kelu::testing::unique_repository;
using nlohmann::json;

constexpr std::string_view kPullHook = "handleDockerPullingLogs && handleDockerPullingLogs(";
constexpr std::string_view kLogHook = "handleDockerLogs && handleDockerLogs(";

// The payloads pushed to one page hook, in order.
std::vector<std::string> payloads(const std::vector<std::string>& scripts, std::string_view hook) {
  std::vector<std::string> found;
  for (const std::string& script : scripts) {
    if (script.starts_with(hook)) {
      found.push_back(script.substr(hook.size(), script.size() - hook.size() - 1));
    }
  }
  return found;
}

class ImageEngineTest : public testing::DockerCommandFixture {
 protected:
  void SetUp() override { use_engine(proxy.address()); }
  void TearDown() override {
    for (const auto& name : containers) engine.remove_container(name);
    for (const auto& image : images) engine.remove_image(image);
  }

  // A new image pushed to the registry as REGISTRY/{repository}:{tag}, not kept locally.
  std::string registry_image(const std::string& repository, const std::string& tag) {
    const std::string name = test_registry() + "/" + repository;
    engine.make_image(name, tag);
    engine.push(name, tag);
    engine.remove_image(name + ":" + tag);
    images.push_back(name + ":" + tag);
    return name + ":" + tag;
  }
  std::string container(const std::string& stem, const std::string& image) {
    const std::string name =
        stem + std::to_string(getpid()) + "-" + std::to_string(containers.size());
    engine.create_container(name, image);
    containers.push_back(name);
    return name;
  }

  kelu::testing::EngineProxy proxy{kelu::testing::real_engine_address()};
  testing::EngineHelper engine{proxy.engine_version()};
  std::vector<std::string> images;
  std::vector<std::string> containers;
};

TEST_F(ImageEngineTest, PullRelaysEveryRecordAndRemovesOnlyOtherTagsOfTheSameRepository) {
  const std::string repository = unique_repository("model");
  const std::string old_tag = registry_image(repository, "1");
  const std::string new_tag = registry_image(repository, "2");
  const std::string neighbour = registry_image(repository + "-extra", "1");

  EXPECT_EQ(call("docker_pull_image", {{"image", old_tag}}), "null");
  EXPECT_EQ(call("docker_pull_image", {{"image", neighbour}, {"prevImage", nullptr}}), "null");
  const std::vector<std::string> records = payloads(scripts(), kPullHook);
  ASSERT_GE(records.size(), 2u);
  for (const std::string& record : records) {
    const auto parsed = nlohmann::ordered_json::parse(record);
    EXPECT_EQ(parsed.begin().key(), "imageName") << record;
  }
  EXPECT_EQ(json::parse(records.front())["imageName"], old_tag);
  EXPECT_EQ(json::parse(records.back())["status"],
            "Status: Downloaded newer image for " + neighbour);

  const std::string job = container("zorvane-", old_tag);
  const std::string user = container("myzorvaneapp", old_tag);
  EXPECT_EQ(call("docker_pull_image", {{"image", new_tag}}), "null");
  EXPECT_TRUE(engine.image_exists(new_tag));
  EXPECT_FALSE(engine.image_exists(old_tag));   // the other tag of the repository went
  EXPECT_TRUE(engine.image_exists(neighbour));  // another repository of the registry stayed
  EXPECT_FALSE(engine.container_exists(job));
  EXPECT_TRUE(engine.container_exists(user));  // the user's own container is never touched

  // A previous image equal to the pulled one is never removed.
  EXPECT_EQ(call("docker_pull_image", {{"image", new_tag}, {"prevImage", new_tag}}), "null");
  EXPECT_TRUE(engine.image_exists(new_tag));
  // A previous image of another repository is removed, with its job containers.
  const std::string neighbour_job = container("zorvane-", neighbour);
  EXPECT_EQ(call("docker_pull_image", {{"image", new_tag}, {"prevImage", neighbour}}), "null");
  EXPECT_FALSE(engine.image_exists(neighbour));
  EXPECT_FALSE(engine.container_exists(neighbour_job));
}

TEST_F(ImageEngineTest, UntaggedAndDigestReferencesKeepTheImageTheyPulled) {
  // An untagged reference is the repository's "latest", named either way.
  const std::string repository = unique_repository("untagged");
  const std::string latest = registry_image(repository, "latest");
  const std::string untagged = test_registry() + "/" + repository;
  EXPECT_EQ(call("docker_pull_image", {{"image", untagged}}), "null");
  EXPECT_TRUE(engine.image_exists(latest));
  EXPECT_EQ(call("docker_pull_image", {{"image", untagged}, {"prevImage", latest}}), "null");
  EXPECT_TRUE(engine.image_exists(latest));
  EXPECT_EQ(call("docker_pull_image", {{"image", latest}, {"prevImage", untagged}}), "null");
  EXPECT_TRUE(engine.image_exists(latest));

  // A digest reference tags nothing: every tag of the repository stays.
  const std::string tagged = registry_image(unique_repository("digest"), "1");
  EXPECT_EQ(call("docker_pull_image", {{"image", tagged}}), "null");
  const json inspected =
      json::parse(engine.send(engine_request("GET", "/images/" + tagged + "/json")));
  const std::string digest = inspected["RepoDigests"].at(0).get<std::string>();
  images.push_back(digest);
  EXPECT_EQ(call("docker_pull_image", {{"image", digest}}), "null");
  EXPECT_TRUE(engine.image_exists(tagged));
  EXPECT_TRUE(engine.image_exists(digest));
}

TEST_F(ImageEngineTest, AnEngineLostMidPullEndsThePullWithItsErrorAndNoCleanUp) {
  const std::string image = registry_image(unique_repository("lost"), "1");
  proxy.inject({Fault::Kind::close_mid_stream, "/images/create", {}, 400});
  const std::string answer = call("docker_pull_image", {{"image", image}});
  EXPECT_EQ(answer, "error: Error pulling image " + image +
                        ": the engine closed the connection in the middle of the answer");
  const auto pushed = payloads(scripts(), kPullHook);
  ASSERT_FALSE(pushed.empty());
  EXPECT_EQ(json::parse(pushed.back()), answer.substr(7));  // the text as a JSON string
  for (const auto& request : proxy.requests()) EXPECT_EQ(request.method, "POST");  // no list
}

TEST_F(ImageEngineTest, ListingGivesOneEntryPerImageWithAllItsTags) {
  const std::string repository = unique_repository("listed");
  engine.make_image(repository, "1");
  engine.tag(repository + ":1", repository + "-alias", "1");
  images = {repository + ":1", repository + "-alias:1"};

  const std::string answer = call("docker_get_list_images");
  const auto list = nlohmann::ordered_json::parse(answer);
  int entries = 0;
  for (const auto& entry : list) {
    std::vector<std::string> keys;
    for (const auto& member : entry.items()) keys.push_back(member.key());
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 7),
              (std::vector<std::string>{"Id", "ParentId", "RepoTags", "RepoDigests", "Created",
                                        "Size", "SharedSize"}));
    std::vector<std::string> tags = entry["RepoTags"];
    if (std::find(tags.begin(), tags.end(), repository + ":1") == tags.end()) continue;
    ++entries;
    std::sort(tags.begin(), tags.end());
    EXPECT_EQ(tags, (std::vector<std::string>{repository + "-alias:1", repository + ":1"}));
    EXPECT_EQ(entry["Labels"]["kelu.test.unique"], repository + ":1");
  }
  EXPECT_EQ(entries, 1);
}

TEST_F(ImageEngineTest, RemovalTakesTheJobContainersAndLeavesTheUsersOwn) {
  const std::string image = unique_repository("removed") + ":1";
  engine.make_image(image.substr(0, image.size() - 2), "1");
  images.push_back(image);
  const std::string job = container("zorvane-", image);
  const std::string user = container("myzorvaneapp", image);

  // The user's container keeps the image in use: the removal is refused after the job
  // container has gone.
  const std::string refused = call("docker_remove_image", {{"image", image}});
  EXPECT_TRUE(refused.starts_with("error: Failed to remove image " + image +
                                  ": Docker responded with status code 409: "))
      << refused;
  EXPECT_FALSE(engine.container_exists(job));
  EXPECT_TRUE(engine.container_exists(user));
  EXPECT_EQ(payloads(scripts(), kLogHook),
            std::vector<std::string>{json(refused.substr(7)).dump()});

  engine.remove_container(user);
  EXPECT_EQ(call("docker_remove_image", {{"image", image}}), "null");
  EXPECT_FALSE(engine.image_exists(image));
  EXPECT_EQ(payloads(scripts(), kLogHook).back(),
            json("Successfully removed image: " + image).dump());

  const std::string missing = call("docker_remove_image", {{"image", image}});
  EXPECT_TRUE(
      missing.starts_with("error: Failed to list images: Docker responded with status "
                          "code 404: "))
      << missing;
  EXPECT_NE(missing.find("No such image: " + image), std::string::npos) << missing;
  EXPECT_EQ(payloads(scripts(), kLogHook).size(), 2u);  // no line for a failed look-up
}

TEST_F(ImageEngineTest, RegistryInspectionAnswersTheDescriptorAndPlatforms) {
  const std::string image = registry_image(unique_repository("inspected"), "1");
  const auto answer =
      nlohmann::ordered_json::parse(call("docker_inspect_registry_image", {{"image", image}}));
  EXPECT_EQ(answer.begin().key(), "Descriptor");
  EXPECT_EQ(answer["Descriptor"]["mediaType"],
            "application/vnd.docker.distribution.manifest.v2+json");
  EXPECT_TRUE(answer["Descriptor"]["digest"].get<std::string>().starts_with("sha256:"));
  EXPECT_TRUE(answer["Platforms"].is_array());
  const auto request = proxy.requests().back();
  EXPECT_EQ(request.target, "/v1.47/distribution/" + image + "/json");
  EXPECT_NE(std::find(request.headers.begin(), request.headers.end(),
                      std::pair<std::string, std::string>("X-Registry-Auth", "")),
            request.headers.end());

  const std::string unknown = call("docker_inspect_registry_image",
                                   {{"image", test_registry() + "/kelu-test/never-pushed:1"}});
  EXPECT_TRUE(
      unknown.starts_with("error: Failed to inspect image: Docker responded with status "
                          "code "))
      << unknown;
}

TEST_F(ImageEngineTest, InvalidReferencesSendNothing) {
  const struct {
    const char* command;
    const char* expected;
  } cases[] = {
      {"docker_pull_image", "error: Error pulling image {}: invalid reference format"},
      {"docker_remove_image", "error: Failed to list images: invalid reference format"},
      {"docker_inspect_registry_image", "error: Failed to inspect image: invalid reference format"},
  };
  for (const char* image : {"../../containers/x/kill?signal=9", "UPPER:1", "a b"}) {
    for (const auto& c : cases) {
      std::string expected = c.expected;
      if (const auto at = expected.find("{}"); at != std::string::npos) {
        expected.replace(at, 2, image);
      }
      EXPECT_EQ(call(c.command, {{"image", image}}), expected) << image;
    }
  }
  EXPECT_TRUE(proxy.requests().empty());
}

TEST_F(ImageEngineTest, PullsWaitingForTheWindowDoNotHoldUpThePing) {
  const std::string image = registry_image(unique_repository("busy-window"), "1");
  // The main thread is busy: every pull waits at its first record.
  std::promise<void> release;
  app->loop.post([done = release.get_future().share()] { done.wait(); });
  std::vector<std::future<std::string>> pulls;
  for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i) {
    pulls.push_back(std::async(std::launch::async, [&] {
      return call("docker_pull_image", {{"image", image}});
    }));
  }
  while (proxy.requests().size() < pulls.size())
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(call("docker_ping", json::object(), std::chrono::seconds(10)), R"("OK")");
  release.set_value();
  for (auto& pull : pulls) EXPECT_EQ(pull.get(), "null");
}

}  // namespace
}  // namespace kelu::docker
