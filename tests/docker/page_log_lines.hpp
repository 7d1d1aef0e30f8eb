#pragma once

#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

namespace kelu::docker::testing {

// The argument of each handleDockerLogs call among `scripts`: the text of a JSON string
// argument, the JSON text of any other. With `durations_as` set, every duration in the texts
// ("1.5s", "12ms", "0ns") is replaced by it.
inline std::vector<std::string> page_log_lines(const std::vector<std::string>& scripts,
                                               const std::string& durations_as = "") {
  constexpr std::string_view kCall = "handleDockerLogs && handleDockerLogs(";
  static const std::regex duration(R"(\d+(\.\d+)?(s|ms|\xC2\xB5s|ns)\b)");
  std::vector<std::string> lines;
  for (const std::string& script : scripts) {
    if (!script.starts_with(kCall)) continue;
    const std::string payload = script.substr(kCall.size(), script.size() - kCall.size() - 1);
    const auto value = nlohmann::json::parse(payload);
    std::string line = value.is_string() ? value.get<std::string>() : payload;
    if (!durations_as.empty()) line = std::regex_replace(line, duration, durations_as);
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace kelu::docker::testing
