// Checks outside values against Docker's grammar before they become request paths. Pure; any
// thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelu::docker {

// The cause given when a reference or name fails the checks below.
inline constexpr std::string_view kInvalidReferenceText = "invalid reference format";
inline constexpr std::string_view kInvalidContainerNameText = "invalid container name";

// Whether `reference` is an image reference by Docker's grammar: name [":" tag] ["@" digest],
// the name an optional registry host (with an optional port) and lower-case path components,
// at most 255 characters. Image ids ("sha256:..." or hex) pass too. Pure; any thread.
bool is_valid_image_reference(std::string_view reference);

// Whether `name` is a container name or id by Docker's grammar, with or without the leading
// "/" that the engine lists names with. Pure; any thread.
bool is_valid_container_name(std::string_view name);

// An image reference's repository and tag.
struct RepositoryTag {
  std::string repository;
  std::string tag;
};

// Splits at the last ":" after the last "/"; an "@digest" is dropped first; without such a ":"
// the tag is "latest". "127.0.0.1:5000/org/model:2" gives "127.0.0.1:5000/org/model" and "2".
RepositoryTag split_reference(std::string_view reference);

// The tag that a pull of `reference` gives its image, as the engine lists it in `RepoTags`:
// "repository:tag", an untagged reference read as ":latest". A digest reference ("@...")
// tags nothing and gives none.
std::optional<std::string> pulled_tag(std::string_view reference);

// Whether a listed container name (with or without its leading "/") is one of the app's job
// containers: the name without the "/" begins with "zorvane-".
bool is_job_container_name(std::string_view listed_name);

}  // namespace kelu::docker
