// Reading the update manifest and comparing semantic versions.

#include "shell/update/update_manifest.hpp"

#include <charconv>
#include <vector>

namespace kelu {
namespace {

using nlohmann::json;

struct SemanticVersion {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre_release;  // empty for a release
};

bool is_number(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos &&
         (text.size() == 1 || text.front() != '0');
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

std::optional<SemanticVersion> parse_version(std::string_view text) {
  if (text.starts_with('v')) text.remove_prefix(1);
  text = text.substr(0, text.find('+'));  // build metadata takes no part in the order
  std::string_view pre;
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    pre = text.substr(dash + 1);
    text = text.substr(0, dash);
    if (pre.empty()) return std::nullopt;
  }
  const auto numbers = split(text, '.');
  if (numbers.size() != 3) return std::nullopt;
  SemanticVersion version;
  std::uint64_t* fields[] = {&version.major, &version.minor, &version.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto n = numbers[i];
    if (!is_number(n) ||
        std::from_chars(n.data(), n.data() + n.size(), *fields[i]).ec != std::errc{}) {
      return std::nullopt;
    }
  }
  if (!pre.empty()) {
    for (const auto identifier : split(pre, '.')) {
      const bool valid = !identifier.empty() &&
                         identifier.find_first_not_of(
                             "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstu"
                             "vwxyz-") == std::string_view::npos &&
                         (is_number(identifier) ||
                          identifier.find_first_not_of("0123456789") != std::string_view::npos);
      if (!valid) return std::nullopt;
      version.pre_release.emplace_back(identifier);
    }
  }
  return version;
}

// Precedence of semantic versions: negative, zero or positive as a is older, equal or newer.
int compare(const SemanticVersion& a, const SemanticVersion& b) {
  for (const auto& [x, y] :
       {std::pair{a.major, b.major}, std::pair{a.minor, b.minor}, std::pair{a.patch, b.patch}}) {
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.pre_release.empty() || b.pre_release.empty()) {
    return static_cast<int>(a.pre_release.empty()) - static_cast<int>(b.pre_release.empty());
  }
  for (std::size_t i = 0; i < a.pre_release.size() && i < b.pre_release.size(); ++i) {
    const auto& x = a.pre_release[i];
    const auto& y = b.pre_release[i];
    if (x == y) continue;
    const bool x_number = is_number(x), y_number = is_number(y);
    if (x_number && y_number) {
      if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
      return x < y ? -1 : 1;
    }
    if (x_number != y_number) return x_number ? -1 : 1;
    return x < y ? -1 : 1;
  }
  if (a.pre_release.size() == b.pre_release.size()) return 0;
  return a.pre_release.size() < b.pre_release.size() ? -1 : 1;
}

const json* member(const json& object, std::string_view key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> text_member(const json& object, std::string_view key) {
  const json* value = member(object, key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

}  // namespace

std::string_view update_platform_key() {
#if defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#else
#error "no update platform key for this architecture"
#endif
}

Result<std::optional<UpdateRelease>> read_update_manifest(std::string_view body,
                                                          std::string_view platform,
                                                          std::string_view current_version) {
  const json manifest = json::parse(body, nullptr, false);
  if (!manifest.is_object()) return fail("the update manifest is not a JSON object");

  auto version = text_member(manifest, "version");
  if (!version) version = text_member(manifest, "name");
  if (!version) return fail("the update manifest has no version");
  const auto offered = parse_version(*version);
  if (!offered) return fail("the update manifest's version " + *version + " is not valid");
  const auto current = parse_version(current_version);
  if (!current)
    return fail("the running version " + std::string(current_version) + " is not valid");
  if (compare(*offered, *current) <= 0) return std::optional<UpdateRelease>();

  // The platform's own entry wins over a package given at the top level.
  const json* source = &manifest;
  if (const json* platforms = member(manifest, "platforms");
      platforms != nullptr && platforms->is_object()) {
    if (const json* entry = member(*platforms, platform); entry != nullptr && entry->is_object()) {
      source = entry;
    }
  }
  auto url = text_member(*source, "url");
  auto signature = text_member(*source, "signature");
  if (!url || !signature) {
    return fail("the update manifest has no package for " + std::string(platform));
  }
  return std::optional(UpdateRelease{*version, text_member(manifest, "notes").value_or(""),
                                     text_member(manifest, "pub_date"), std::move(*url),
                                     std::move(*signature), manifest});
}

}  // namespace kelu
