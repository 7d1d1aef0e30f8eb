#include <windows.h>

#include <gtest/gtest.h>

#include "start/keep_awake.hpp"

namespace kelu {
namespace {

// The request holds for the thread: setting the state again answers the one it made.
TEST(Win32KeepAwakeTest, AsksForSystemAndDisplayContinuously) {
  request_keep_awake();
  EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS), 0x80000003u);
}

}  // namespace
}  // namespace kelu
