// One-time names of byte streams.
#include "stream_offers.hpp"

#include <random>

namespace kelu {
namespace {

// 32 lower-case hexadecimal digits of the system's random source.
std::string random_name() {
  std::random_device source;
  static constexpr char digits[] = "0123456789abcdef";
  std::string name;
  for (int word = 0; word < 4; ++word) {
    std::uint32_t bits = source();
    for (int k = 0; k < 8; ++k, bits >>= 4) name.push_back(digits[bits & 0xf]);
  }
  return name;
}

}  // namespace

std::string StreamOffers::offer(OfferedStream stream) {
  auto held = std::make_shared<OfferedStream>(std::move(stream));
  std::lock_guard lock(mutex_);
  while (true) {
    std::string name = random_name();
    if (offered_.emplace(name, held).second) return name;
  }
}

std::shared_ptr<OfferedStream> StreamOffers::claim(std::string_view name) {
  std::lock_guard lock(mutex_);
  const auto it = offered_.find(std::string(name));
  if (it == offered_.end()) return nullptr;
  auto stream = std::move(it->second);
  offered_.erase(it);
  return stream;
}

void StreamOffers::withdraw(std::string_view name) {
  if (auto stream = claim(name)) stream->bytes->close();
}

}  // namespace kelu
