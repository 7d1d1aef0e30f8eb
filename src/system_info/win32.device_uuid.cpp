// The machine id on Windows: the registry's MachineGuid.
#include "platform/win32.registry.hpp"
#include "system_info/device_uuid.hpp"

namespace kelu {

Result<std::string> get_device_uuid() {
  return device_uuid_from_registry(*local_machine_registry(RegistryAccess::query_values));
}

}  // namespace kelu
