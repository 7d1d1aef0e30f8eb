// The machine id on Linux: /etc/machine-id.
#include "system_info/device_uuid.hpp"

namespace kelu {

Result<std::string> get_device_uuid() {
  return device_uuid_from_machine_id({"/etc/machine-id", "/var/lib/dbus/machine-id"});
}

}  // namespace kelu
