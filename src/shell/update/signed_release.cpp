// The release that the trusted comment of an update signature names.

#include "shell/update/signed_release.hpp"

#include <optional>
#include <string>

namespace kelu {
namespace {

// The value of the field `name` ("version"), nothing when the comment lacks it; fails when it
// stands more than once.
Result<std::optional<std::string_view>> field(std::string_view comment, std::string_view name) {
  std::optional<std::string_view> value;
  while (true) {
    const auto end = comment.find('\t');
    const std::string_view item = comment.substr(0, end);
    if (item.size() > name.size() && item.starts_with(name) && item[name.size()] == ':') {
      if (value) {
        return fail("the update signature names its " + std::string(name) + " more than once");
      }
      value = item.substr(name.size() + 1);
    }
    if (end == std::string_view::npos) return value;
    comment.remove_prefix(end + 1);
  }
}

// Checks that the field `name` holds `wanted`.
Result<void> check_field(std::string_view comment, std::string_view name, std::string_view wanted) {
  auto value = field(comment, name);
  if (!value) return std::move(value).take_error();
  if (!*value) return fail("the update signature names no " + std::string(name));
  if (**value != wanted) {
    return fail("the update package is signed for " + std::string(name) + " " +
                std::string(**value) + ", not " + std::string(wanted));
  }
  return {};
}

}  // namespace

Result<void> check_signed_release(std::string_view trusted_comment, std::string_view version,
                                  std::string_view platform) {
  if (auto checked = check_field(trusted_comment, "version", version); !checked) return checked;
  return check_field(trusted_comment, "platform", platform);
}

}  // namespace kelu
