// The test proxy in front of the real engine for the app tests: the program speaks its fixed API
// version to the proxy, which rewrites it to the one the engine here serves.
//
//   engine_proxy_tool   prints "address <socket path>" once the proxy serves, then serves until
//                       its standard input closes

#include <iostream>
#include <string>

#include "support/engine_proxy.hpp"
#include "support/test_engine.hpp"

int main() {
  kelu::testing::EngineProxy proxy(kelu::testing::real_engine_address());
  std::cout << "address " << proxy.address() << std::endl;
  std::string ignored;
  while (std::getline(std::cin, ignored)) {
  }
  return 0;
}
