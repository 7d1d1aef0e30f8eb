#include "platform/nvidia_gpu_flag.hpp"

#include <gtest/gtest.h>

namespace kelu {
namespace {

TEST(NvidiaGpuFlagTest, UnsetReadsFalseAndTheFirstSetWins) {
  reset_is_nvidia_gpu_for_testing();
  EXPECT_FALSE(is_nvidia_gpu());
  set_is_nvidia_gpu_once(true);
  set_is_nvidia_gpu_once(false);
  EXPECT_TRUE(is_nvidia_gpu());

  reset_is_nvidia_gpu_for_testing();
  set_is_nvidia_gpu_once(false);
  set_is_nvidia_gpu_once(true);
  EXPECT_FALSE(is_nvidia_gpu());
  reset_is_nvidia_gpu_for_testing();
}

}  // namespace
}  // namespace kelu
