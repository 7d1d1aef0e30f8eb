// The process-wide GPU flag, set once.
#include "platform/nvidia_gpu_flag.hpp"

#include <atomic>

namespace kelu {
namespace {

enum Flag : int { kUnset, kFalse, kTrue };
std::atomic<int> flag{kUnset};

}  // namespace

void set_is_nvidia_gpu_once(bool is_nvidia) {
  int expected = kUnset;
  flag.compare_exchange_strong(expected, is_nvidia ? kTrue : kFalse);
}

bool is_nvidia_gpu() { return flag.load() == kTrue; }

void reset_is_nvidia_gpu_for_testing() { flag.store(kUnset); }

}  // namespace kelu
