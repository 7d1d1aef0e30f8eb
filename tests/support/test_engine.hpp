#pragma once

#include <unistd.h>
#include <atomic>
#include <cstdlib>
#include <string>

#include "docker/engine/transport.hpp"

namespace kelu::testing {

// Where the engine tests find the real engine and the registry. Any thread.

// The real engine that scripts/docker-engine keeps running for the tests.
inline std::string real_engine_address() { return docker::default_engine_address(); }

// The local registry (127.0.0.1 only) that scripts/docker-engine runs.
inline std::string test_registry() {
  const char* registry = std::getenv("KELU_TEST_REGISTRY");
  return registry != nullptr ? registry : "127.0.0.1:5000";
}

// A repository name no other test process uses: "kelu-test/{stem}-{pid}-{n}".
inline std::string unique_repository(const std::string& stem) {
  static std::atomic<int> counter{0};
  return "kelu-test/" + stem + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

}  // namespace kelu::testing
