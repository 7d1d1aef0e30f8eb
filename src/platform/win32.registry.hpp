// The registry of this Windows machine. Windows builds only; any thread.
#pragma once

#include <memory>

#include "platform/registry_reader.hpp"

namespace kelu {

// The access that keys are opened with: KEY_READ, or KEY_QUERY_VALUE where only values are read.
enum class RegistryAccess { read, query_values };

// The registry of this Windows machine: keys under HKEY_LOCAL_MACHINE opened with `access` in
// the registry view of the (64-bit) process; a value is read with a first buffer of 2048 bytes,
// grown while the value does not fit. Windows builds only. The reader and its keys may be used
// from any thread.
std::unique_ptr<RegistryReader> local_machine_registry(RegistryAccess access);

}  // namespace kelu
