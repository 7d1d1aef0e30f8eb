// The page's command access list: which plug-in commands the page may call, from which window.

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"

namespace kelu {

// Where the page that sent a command was served from.
enum class PageOrigin { application, remote };

// One grant of a plug-in command: the application's own pages, from windows whose label
// matches `window_pattern` (a glob).
struct CommandGrant {
  std::string window_pattern;
};

// Which plug-in commands the page may call, and from which window. Built once at start,
// immutable afterwards: any thread may read it without a lock.
class AccessList {
 public:
  // The application's list: every plug-in command that the page and the shell's page scripts
  // call, granted to the window "main" (the default-action commands to every window).
  static AccessList application();

  // Decision for one page command. Keys that do not begin with "plugin:" are the application's
  // own commands and always pass; a plug-in command passes when one of its grants matches the
  // sending window, else it fails with "Command {key} not allowed by ACL".
  Result<void> check(std::string_view key, std::string_view window_label,
                     std::string_view webview_label, PageOrigin origin) const;

  // Every granted key, in table order.
  std::vector<std::string_view> keys() const;

 private:
  struct Entry {
    std::string key;
    std::vector<CommandGrant> grants;
  };
  std::vector<Entry> entries_;
};

// The URLs the URL-opening plug-in may open: "mailto:*", "tel:*", "http://*", "https://*".
bool url_in_opener_scope(std::string_view url);

// Glob over a whole text, "*" matching any run of characters, slashes included.
bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace kelu
