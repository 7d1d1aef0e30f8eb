// The page's preferred languages from the locale variables. Pure function over getenv.

#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelu {

// The web view's preferred languages from the user's locale: the first of LANGUAGE (a list
// separated by ":"), LC_ALL, LC_MESSAGES and LANG that is set and not empty, each locale
// written as a language tag ("de_DE.UTF-8" -> "de-DE", "pt_BR@euro" -> "pt-BR"). "C" and
// "POSIX" name no language. Empty when the locale names none. Pure function over `getenv`.
std::vector<std::string> preferred_languages(
    const std::function<std::optional<std::string>(std::string_view)>& getenv);

// One locale name as a language tag; nothing for "C", "POSIX" or an empty name.
std::optional<std::string> language_tag(std::string_view locale);

}  // namespace kelu
