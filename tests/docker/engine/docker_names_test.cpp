#include "docker/engine/docker_names.hpp"

#include <gtest/gtest.h>

namespace kelu::docker {
namespace {

TEST(DockerNamesTest, ImageReferencesFollowDockersGrammar) {
  for (const char* valid :
       {"busybox", "org/model:2", "127.0.0.1:5000/org/model:2", "localhost/a_b/c__d/e-f--g.h",
        "Registry.Example-1.com/x", "model:v1.0_RC-2", "my-host:5000/model",
        "model@sha256:0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef",
        "sha256:92485eab33327d92c09496af9bfe136fa6db46ddc601d69f97f99b67b990fe9c",
        "92485eab3332"}) {
    EXPECT_TRUE(is_valid_image_reference(valid)) << valid;
  }
  for (const char* invalid : {"",
                              "Model:1",
                              "model:",
                              ":1",
                              "../containers/x",
                              "model/../x",
                              "a//b",
                              "model:-1",
                              "-model",
                              "model-",
                              "a._b",
                              "a...b",
                              "model?all=true",
                              "model#x",
                              "model:1/x/..",
                              "model 1",
                              "host:port/x",
                              "model@sha256:short",
                              "model@:0123456789abcdef0123456789abcdef",
                              "a/b%2Fc",
                              "model\n"}) {
    EXPECT_FALSE(is_valid_image_reference(invalid)) << invalid;
  }
  EXPECT_FALSE(is_valid_image_reference(std::string(256, 'a')));
  EXPECT_FALSE(is_valid_image_reference("model:" + std::string(129, 't')));
}

TEST(DockerNamesTest, ContainerNamesFollowDockersGrammar) {
  for (const char* valid : {"zorvane-42", "/zorvane-42", "my_app.1", "41241c2989dc"}) {
    EXPECT_TRUE(is_valid_container_name(valid)) << valid;
  }
  for (const char* invalid : {"", "/", "a", "-x", "_x", "x/y", "../x", "x?y", "//x", "x y"}) {
    EXPECT_FALSE(is_valid_container_name(invalid)) << invalid;
  }
}

TEST(DockerNamesTest, ReferencesSplitAtTheLastColonAfterTheLastSlash) {
  const struct {
    const char* reference;
    const char* repository;
    const char* tag;
    std::optional<std::string> pulled;  // the tag a pull gives; none for a digest
  } cases[] = {
      {"repo:2.0", "repo", "2.0", "repo:2.0"},
      {"127.0.0.1:5000/org/model:2", "127.0.0.1:5000/org/model", "2", "127.0.0.1:5000/org/model:2"},
      {"127.0.0.1:5000/org/model", "127.0.0.1:5000/org/model", "latest",
       "127.0.0.1:5000/org/model:latest"},
      {"model", "model", "latest", "model:latest"},
      {"model:1@sha256:abc", "model", "1", std::nullopt},
      {"host:5000/model@sha256:abc", "host:5000/model", "latest", std::nullopt},
  };
  for (const auto& c : cases) {
    const RepositoryTag split = split_reference(c.reference);
    EXPECT_EQ(split.repository, c.repository) << c.reference;
    EXPECT_EQ(split.tag, c.tag) << c.reference;
    EXPECT_EQ(pulled_tag(c.reference), c.pulled) << c.reference;
  }
}

TEST(DockerNamesTest, JobContainersAreNamedZorvaneDash) {
  EXPECT_TRUE(is_job_container_name("/zorvane-42"));
  EXPECT_TRUE(is_job_container_name("zorvane-42"));
  EXPECT_FALSE(is_job_container_name("/myzorvaneapp"));
  EXPECT_FALSE(is_job_container_name("/zorvane"));
  EXPECT_FALSE(is_job_container_name("/Zorvane-42"));
  EXPECT_FALSE(is_job_container_name("//zorvane-42"));
}

}  // namespace
}  // namespace kelu::docker
