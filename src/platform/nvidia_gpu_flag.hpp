// The process-wide flag whether the GPU is an NVIDIA one. Any thread.
#pragma once

namespace kelu {

// The process-wide GPU flag: unset at start, set exactly once by the first GPU listing in which
// an adapter is one of the NVIDIA management library's devices; later sets are ignored. Container
// starts read it without waiting, unset counting as false. Any thread.
void set_is_nvidia_gpu_once(bool is_nvidia);
bool is_nvidia_gpu();

// Tests only: back to unset.
void reset_is_nvidia_gpu_for_testing();

}  // namespace kelu
