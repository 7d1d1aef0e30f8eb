// Finding the deep link among a launch's arguments.

#include "shell/instance/deep_link.hpp"

#include <glib.h>

#include <algorithm>

namespace kelu {

std::optional<std::string> deep_link_of(const std::vector<std::string>& arguments,
                                        const std::vector<std::string>& schemes) {
  if (arguments.size() != 2) return std::nullopt;
  GUri* uri = g_uri_parse(arguments[1].c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (uri == nullptr) return std::nullopt;
  std::optional<std::string> link;
  if (std::find(schemes.begin(), schemes.end(), g_uri_get_scheme(uri)) != schemes.end()) {
    gchar* text = g_uri_to_string(uri);
    link = text;
    g_free(text);
  }
  g_uri_unref(uri);
  return link;
}

}  // namespace kelu
