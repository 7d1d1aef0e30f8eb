// The device identifier. Any thread.
#pragma once

#include <string>
#include <vector>

#include "platform/registry_reader.hpp"
#include "result.hpp"

namespace kelu {

// Any thread (the registry reader's own rules apply to it).

// Windows: the machine GUID from the registry: "MachineGuid", else "ProductId", from the key
// "Software\Microsoft\Cryptography", else (only when that key cannot be opened) from
// "Software\Microsoft\Windows\CurrentVersion"; the text exactly as stored. Fails with
// "Failed to read device identifier: {cause}" when no key opens or neither value is text.
Result<std::string> device_uuid_from_registry(RegistryReader& registry);

// Linux: an identifier of this machine for this application, derived from the first usable
// machine id file (32 hexadecimal digits) so the machine id itself is never given out: HMAC-SHA256
// keyed by the machine id over the application identifier, as a lower-case RFC 9562 version-4
// UUID. Fails with "Failed to read device identifier: {cause}" when no file holds a machine id.
Result<std::string> device_uuid_from_machine_id(const std::vector<std::string>& machine_id_files);

// The identifier of the running platform.
Result<std::string> get_device_uuid();

}  // namespace kelu
