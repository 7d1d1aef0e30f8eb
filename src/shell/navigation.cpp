// The navigation rule: the page stays in the application's origin.

#include "shell/navigation.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace kelu {
namespace {

bool has_scheme(std::string_view url, std::string_view prefix) {
  if (url.size() < prefix.size()) return false;
  std::string head(url.substr(0, prefix.size()));
  for (char& c : head) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return head == prefix;
}

bool has_any_scheme(std::string_view url, std::initializer_list<std::string_view> prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [&](std::string_view prefix) { return has_scheme(url, prefix); });
}

}  // namespace

bool is_app_url(std::string_view url) {
  if (!url.starts_with(app_origin)) return false;
  const auto rest = url.substr(app_origin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

NavigationDecision decide_navigation(std::string_view url, NavigationKind kind) {
  if (kind != NavigationKind::new_window &&
      (is_app_url(url) || has_any_scheme(url, {"about:", "data:", "blob:"}))) {
    return {.allow = true};
  }
  const bool external = has_any_scheme(url, {"http://", "https://", "mailto:", "tel:"});
  return {.open_externally = external && kind != NavigationKind::load};
}

}  // namespace kelu
