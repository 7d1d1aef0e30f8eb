// The page's preferred languages from LANGUAGE, LC_ALL, LC_MESSAGES and LANG.

#include "shell/preferred_languages.hpp"

#include <algorithm>

namespace kelu {

std::optional<std::string> language_tag(std::string_view locale) {
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale.empty() || locale == "C" || locale == "POSIX") return std::nullopt;
  std::string tag(locale);
  std::replace(tag.begin(), tag.end(), '_', '-');
  return tag;
}

std::vector<std::string> preferred_languages(
    const std::function<std::optional<std::string>(std::string_view)>& getenv) {
  std::vector<std::string> languages;
  const auto add = [&](std::string_view locale) {
    if (auto tag = language_tag(locale);
        tag && std::find(languages.begin(), languages.end(), *tag) == languages.end()) {
      languages.push_back(std::move(*tag));
    }
  };
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const auto value = getenv(name);
    if (!value || value->empty()) continue;
    std::string_view rest = *value;
    while (!rest.empty()) {
      const auto colon = rest.find(':');
      add(rest.substr(0, colon));
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    if (!languages.empty()) break;
  }
  return languages;
}

}  // namespace kelu
