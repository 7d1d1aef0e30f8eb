// Docker's grammar for image references and container names.
#include "docker/engine/docker_names.hpp"

#include <cctype>

namespace kelu::docker {
namespace {

bool is_lower_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
bool is_alnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
bool is_word(char c) { return is_alnum(c) || c == '_'; }
bool is_hex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// [a-z0-9]+ ((\.|_|__|-+) [a-z0-9]+)*
bool is_path_component(std::string_view text) {
  std::size_t i = 0;
  while (true) {
    const std::size_t run = i;
    while (i < text.size() && is_lower_alnum(text[i])) ++i;
    if (i == run) return false;
    if (i == text.size()) return true;
    const std::size_t separator = i;
    while (i < text.size() && !is_lower_alnum(text[i])) ++i;
    const std::string_view sep = text.substr(separator, i - separator);
    const bool dashes = sep.find_first_not_of('-') == std::string_view::npos;
    if (sep != "." && sep != "_" && sep != "__" && !dashes) return false;
  }
}

// [a-zA-Z0-9] | [a-zA-Z0-9][a-zA-Z0-9-]*[a-zA-Z0-9]
bool is_domain_component(std::string_view text) {
  if (text.empty() || !is_alnum(text.front()) || !is_alnum(text.back())) return false;
  for (const char c : text) {
    if (!is_alnum(c) && c != '-') return false;
  }
  return true;
}

// domain-component ("." domain-component)* (":" [0-9]+)?
bool is_domain(std::string_view text) {
  if (const auto colon = text.find(':'); colon != std::string_view::npos) {
    const std::string_view port = text.substr(colon + 1);
    if (port.empty() || port.find_first_not_of("0123456789") != std::string_view::npos) {
      return false;
    }
    text = text.substr(0, colon);
  }
  while (true) {
    const auto dot = text.find('.');
    if (!is_domain_component(text.substr(0, dot))) return false;
    if (dot == std::string_view::npos) return true;
    text = text.substr(dot + 1);
  }
}

// [\w][\w.-]{0,127}
bool is_tag(std::string_view text) {
  if (text.empty() || text.size() > 128 || !is_word(text.front())) return false;
  for (const char c : text) {
    if (!is_word(c) && c != '.' && c != '-') return false;
  }
  return true;
}

// algorithm ":" hex{32,}, the algorithm [A-Za-z][A-Za-z0-9]* joined by "+", ".", "-" or "_".
bool is_digest(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view algorithm = text.substr(0, colon);
  const std::string_view hex = text.substr(colon + 1);
  if (hex.size() < 32) return false;
  for (const char c : hex) {
    if (!is_hex(c)) return false;
  }
  bool component_start = true;
  for (const char c : algorithm) {
    if (component_start) {
      if (!std::isalpha(static_cast<unsigned char>(c))) return false;
      component_start = false;
    } else if (c == '+' || c == '.' || c == '-' || c == '_') {
      component_start = true;
    } else if (!is_alnum(c)) {
      return false;
    }
  }
  return !algorithm.empty() && !component_start;
}

bool is_name(std::string_view name) {
  if (name.empty() || name.size() > 255) return false;
  bool first = true;
  while (true) {
    const auto slash = name.find('/');
    const std::string_view component = name.substr(0, slash);
    const bool more = slash != std::string_view::npos;
    const bool valid = is_path_component(component) || (first && more && is_domain(component));
    if (!valid) return false;
    if (!more) return true;
    name = name.substr(slash + 1);
    first = false;
  }
}

}  // namespace

bool is_valid_image_reference(std::string_view reference) {
  if (const auto at = reference.find('@'); at != std::string_view::npos) {
    if (!is_digest(reference.substr(at + 1))) return false;
    reference = reference.substr(0, at);
  }
  const auto slash = reference.rfind('/');
  const auto colon = reference.rfind(':');
  if (colon != std::string_view::npos && (slash == std::string_view::npos || colon > slash)) {
    if (!is_tag(reference.substr(colon + 1))) return false;
    reference = reference.substr(0, colon);
  }
  return is_name(reference);
}

bool is_valid_container_name(std::string_view name) {
  if (name.starts_with('/')) name.remove_prefix(1);
  if (name.size() < 2 || !is_alnum(name.front())) return false;
  for (const char c : name) {
    if (!is_alnum(c) && c != '_' && c != '.' && c != '-') return false;
  }
  return true;
}

RepositoryTag split_reference(std::string_view reference) {
  reference = reference.substr(0, reference.find('@'));
  const auto slash = reference.rfind('/');
  const auto colon = reference.rfind(':');
  if (colon != std::string_view::npos && (slash == std::string_view::npos || colon > slash)) {
    return {std::string(reference.substr(0, colon)), std::string(reference.substr(colon + 1))};
  }
  return {std::string(reference), "latest"};
}

std::optional<std::string> pulled_tag(std::string_view reference) {
  if (reference.find('@') != std::string_view::npos) return std::nullopt;
  RepositoryTag split = split_reference(reference);
  return split.repository + ":" + split.tag;
}

bool is_job_container_name(std::string_view listed_name) {
  if (listed_name.starts_with('/')) listed_name.remove_prefix(1);
  return listed_name.starts_with("zorvane-");
}

}  // namespace kelu::docker
