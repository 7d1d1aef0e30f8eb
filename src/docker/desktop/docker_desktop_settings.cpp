// The edit of Docker Desktop's settings file: one member set, the rest kept byte for byte.
#include "docker/desktop/docker_desktop_settings.hpp"

#include <nlohmann/json.hpp>

#include "docker/desktop/settings_file.hpp"

namespace kelu::docker {

Result<void> configure_docker_settings(const std::string& path) {
  auto text = read_regular_file(path);
  if (!text) return std::move(text).take_error();
  if (text->starts_with("\xEF\xBB\xBF")) return fail("the file begins with a byte-order mark");

  // The reader rejects ill-formed UTF-8 inside strings; outside them any non-ASCII byte is a
  // syntax error anyway.
  nlohmann::json settings = nlohmann::json::parse(*text, nullptr, false);
  if (settings.is_discarded()) return fail("the file is not JSON");
  if (!settings.is_object()) return fail("the file's JSON is not an object");
  settings["openUIOnStartupDisabled"] = true;
  return replace_file(path, settings.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace kelu::docker
