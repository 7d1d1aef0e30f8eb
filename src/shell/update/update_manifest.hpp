// The update host's manifest: the offer of a newer version for this platform. Pure functions.

#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "result.hpp"

namespace kelu {

// A newer release that an update manifest offers to this platform.
struct UpdateRelease {
  std::string version;              // as the manifest writes it
  std::string notes;                // "notes", empty when absent
  std::optional<std::string> date;  // "pub_date"
  std::string url;                  // where the package is
  std::string signature;            // the package's minisign signature
  nlohmann::json raw;               // the whole manifest
};

// The manifest's key for the platform the program was built for: "linux-" + the machine
// architecture ("linux-x86_64", "linux-aarch64").
std::string_view update_platform_key();

// Reads an update manifest: a JSON object with "version" (or "name"), "notes", "pub_date", and
// the package as "platforms"[platform] {"url", "signature"} or, without an entry for the
// platform, "url" and "signature" at the top level. Answers nothing when the manifest's version
// is not newer than `current_version` (semantic versions, a leading "v" allowed). Pure function.
Result<std::optional<UpdateRelease>> read_update_manifest(std::string_view body,
                                                          std::string_view platform,
                                                          std::string_view current_version);

}  // namespace kelu
