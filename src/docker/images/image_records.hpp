// The engine's image records as the page receives them. Pure; any thread.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "command_request.hpp"
#include "result.hpp"

namespace kelu::docker {

// The engine's records as the page receives them. Each takes the decoded engine JSON and
// gives the answer with the members in their fixed order, optional members left out when the
// engine gave none (or null), the engine's null for a list or map read as empty. A record of
// another shape fails with "Failed to deserialize JSON: {what}". Pure; any thread.

// One entry of the image list: Id, ParentId, RepoTags, RepoDigests, Created, Size,
// SharedSize, VirtualSize (optional), Labels, Containers, Manifests (optional).
Result<AnswerValue> image_summary_record(const nlohmann::json& entry);

// The image list: an array of image summaries in the engine's order.
Result<AnswerValue> image_list_record(const nlohmann::json& list);

// The registry's distribution record: Descriptor {mediaType, digest, size}, then Platforms
// [{architecture, os, os.version, os.features, variant}].
Result<AnswerValue> distribution_record(const nlohmann::json& inspect);

// A pull progress item's page record: imageName (always), then id, error,
// errorDetail {code, message}, status, progress, progressDetail {current, total}.
Result<AnswerValue> pull_progress_record(const std::string& image_name, const nlohmann::json& item);

}  // namespace kelu::docker
