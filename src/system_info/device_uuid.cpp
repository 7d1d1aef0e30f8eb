// The device identifier derived from the machine's id.
#include "system_info/device_uuid.hpp"

#include <algorithm>
#include <cctype>

#include "platform/read_text_file.hpp"
#include "security/hmac_sha256.hpp"
#include "security/text_encoding.hpp"

namespace kelu {
namespace {

const std::string kFailure = "Failed to read device identifier: ";

// The application identifier, so that other programs deriving from the same machine id get
// other values.
constexpr std::string_view kApplicationId = "com.zorvane.tovak.desktop";

std::optional<std::string> machine_id(const std::string& file) {
  auto text = read_text_file(file);
  if (!text) return std::nullopt;
  while (!text->empty() && std::isspace(static_cast<unsigned char>(text->back()))) text->pop_back();
  const bool valid = text->size() == 32 && std::all_of(text->begin(), text->end(), [](char c) {
                       return std::isxdigit(static_cast<unsigned char>(c)) != 0;
                     });
  if (!valid) return std::nullopt;  // e.g. "uninitialized" early in boot
  return text;
}

}  // namespace

Result<std::string> device_uuid_from_registry(RegistryReader& registry) {
  auto key = registry.open_local_machine_key("Software\\Microsoft\\Cryptography");
  if (!key) key = registry.open_local_machine_key("Software\\Microsoft\\Windows\\CurrentVersion");
  if (!key) return fail(kFailure + "the registry key cannot be opened");
  auto text = read_registry_text(*key, "MachineGuid");
  if (!text) text = read_registry_text(*key, "ProductId");
  if (!text) return fail(kFailure + "no MachineGuid or ProductId text in the registry");
  return std::move(*text);
}

Result<std::string> device_uuid_from_machine_id(const std::vector<std::string>& machine_id_files) {
  for (const auto& file : machine_id_files) {
    const auto id = machine_id(file);
    if (!id) continue;
    Sha256Digest digest = hmac_sha256(*id, kApplicationId);
    digest[6] = static_cast<std::uint8_t>((digest[6] & 0x0F) | 0x40);  // version 4
    digest[8] = static_cast<std::uint8_t>((digest[8] & 0x3F) | 0x80);  // RFC 9562 variant
    const std::string hex = to_lower_hex(std::span(digest).first(16));
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
           hex.substr(16, 4) + "-" + hex.substr(20, 12);
  }
  std::string files;
  for (const auto& file : machine_id_files) files += (files.empty() ? "" : ", ") + file;
  return fail(kFailure + "no machine id in " + files);
}

}  // namespace kelu
