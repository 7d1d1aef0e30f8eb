// Cost of one system overview and one GPU listing, as the page polls them every 1-2 s. Run
// build/bench/system_info_bench; the target is a median of at most 5 ms per call.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "system_info/gpu_info.hpp"
#include "system_info/linux.pci_adapters.hpp"
#include "system_info/system_overview_command.hpp"

namespace {

namespace fs = std::filesystem;

void system_overview(benchmark::State& state) {
  kelu::SystemInfo info(kelu::make_system_probe());
  const kelu::OverviewPaths paths = kelu::platform_overview_paths();
  for (auto _ : state) {
    auto answer = kelu::system_overview_answer(info, paths);
    benchmark::DoNotOptimize(answer->dump());
  }
}
BENCHMARK(system_overview)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void gpu_list_of_this_machine(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(kelu::gpu_list_json(kelu::get_all_gpu_info()).dump());
}
BENCHMARK(gpu_list_of_this_machine)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// Two display adapters (an integrated and an NVIDIA one) named from the system's pci.ids, on a
// machine without the NVIDIA driver: one failed library load per adapter.
void gpu_list_of_two_adapters(benchmark::State& state) {
  const fs::path sys = fs::temp_directory_path() / "kelu-bench-sys";
  for (const auto& [address, vendor, device] :
       {std::tuple{"0000:00:02.0", "0x8086", "0x3e92"}, {"0000:01:00.0", "0x10de", "0x2204"}}) {
    const fs::path dir = sys / "bus/pci/devices" / address;
    fs::create_directories(dir);
    std::ofstream(dir / "class") << "0x030000\n";
    std::ofstream(dir / "vendor") << vendor << "\n";
    std::ofstream(dir / "device") << device << "\n";
  }
  for (auto _ : state) {
    const auto adapters = kelu::pci_display_adapters(sys.string(), "/usr/share/misc/pci.ids");
    benchmark::DoNotOptimize(
        kelu::gpu_list_json(kelu::list_gpus(adapters, "libnvidia-ml.so.1")).dump());
  }
  fs::remove_all(sys);
}
BENCHMARK(gpu_list_of_two_adapters)->Unit(benchmark::kMicrosecond)->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
