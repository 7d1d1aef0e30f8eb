#include "shell/navigation.hpp"

#include <array>

namespace kelu {

bool is_app_url(std::string_view url) {
  if (!url.starts_with(app_origin)) return false;
  const auto rest = url.substr(app_origin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

NavigationDecision decide_navigation(std::string_view url, bool new_window) {
  if (!new_window && is_app_url(url)) return {.allow = true};
  static constexpr std::array<std::string_view, 4> external = {"http://", "https://",
                                                               "mailto:", "tel:"};
  for (const auto prefix : external) {
    if (url.size() >= prefix.size()) {
      bool same = true;
      for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char c =
            url[i] >= 'A' && url[i] <= 'Z' ? static_cast<char>(url[i] - 'A' + 'a') : url[i];
        same = same && c == prefix[i];
      }
      if (same) return {.open_externally = true};
    }
  }
  return {};
}

}  // namespace kelu
