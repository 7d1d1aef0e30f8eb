// Where Docker keeps its data, from Docker Desktop's settings and the engine's configuration.
#include "system_info/docker_data_location.hpp"

#include <nlohmann/json.hpp>

#include "docker/desktop/docker_settings_path.hpp"
#include "platform/read_text_file.hpp"

namespace kelu {
namespace {

// A JSON document read from a file; discarded when it cannot be read or parsed. A leading byte
// order mark makes the text invalid, as it does for the settings edit.
nlohmann::json read_json_file(const std::string& path) {
  const auto text = read_text_file(path);
  if (!text || text->starts_with("\xEF\xBB\xBF")) return nlohmann::json::value_t::discarded;
  return nlohmann::json::parse(*text, nullptr, false);
}

// The length in bytes of the UTF-8 sequence that starts with `lead`.
std::size_t utf8_sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

bool is_absolute_path(const std::string& path) { return path.starts_with('/'); }

}  // namespace

DockerDesktopDataDir docker_desktop_data_dir(std::string_view home) {
  using State = DockerDesktopDataDir::State;
  const nlohmann::json settings = read_json_file(docker_settings_path(home));
  if (settings.is_discarded()) return {State::unreadable, {}};
  if (!settings.is_object()) return {State::not_set, {}};
  const auto it = settings.find("CustomWslDistroDir");
  if (it == settings.end()) return {State::not_set, {}};
  if (!it->is_string()) return {State::not_text, {}};
  return {State::set, it->get<std::string>()};
}

std::string docker_data_drive(std::string_view home) {
  using State = DockerDesktopDataDir::State;
  const DockerDesktopDataDir dir = docker_desktop_data_dir(home);
  switch (dir.state) {
    case State::unreadable:
    case State::not_text:
      return "";
    case State::not_set:
      return "C";
    case State::set:
      break;
  }
  if (dir.folder.empty()) return std::string(1, '\0');
  // The parser accepted the text, so it is valid UTF-8 and the sequence is complete.
  return dir.folder.substr(0, utf8_sequence_length(static_cast<unsigned char>(dir.folder[0])));
}

std::uint64_t drive_free_bytes(const std::vector<DiskFigures>& disks, std::string_view drive) {
  if (drive.empty()) return disks.empty() ? 0 : disks.front().free_bytes;
  const std::string root = std::string(drive) + ":\\";
  for (const auto& disk : disks) {
    if (disk.mount_point == root) return disk.free_bytes;
  }
  return 0;
}

std::string engine_data_root(std::string_view home, const std::string& engine_config_file) {
  const DockerDesktopDataDir dir = docker_desktop_data_dir(home);
  if (dir.state == DockerDesktopDataDir::State::set && is_absolute_path(dir.folder)) {
    return dir.folder;
  }
  const nlohmann::json config = read_json_file(engine_config_file);
  if (config.is_object()) {
    const auto it = config.find("data-root");
    if (it != config.end() && it->is_string() && is_absolute_path(it->get<std::string>())) {
      return it->get<std::string>();
    }
  }
  return "/var/lib/docker";
}

}  // namespace kelu
