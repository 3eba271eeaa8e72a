// zv_core_bench: the stages of mergeMaps + toString on the generated cases.
//
//   zv_core_bench [--data_dir=DIR] [--threads=N] [Google Benchmark flags]
//
// DIR defaults to build/bench-data, where `node bench/js/case_files.js` writes the cases.
// --threads=N limits the pool to N threads for the whole run (zenvora::parallel::PoolLimit), as a
// stand-in for a machine of N cores.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "case_texts.h"
#include "registration.h"
#include "zenvora/parallel/thread_pool.h"

namespace {

// Takes our own flags out of argv so that Google Benchmark sees only its own.
struct OwnFlags {
  std::filesystem::path data_dir = "build/bench-data";
  int threads = 0;  // 0: the pool's default
};

OwnFlags take_own_flags(int& argc, char** argv) {
  constexpr std::string_view kDataDir = "--data_dir=";
  constexpr std::string_view kThreads = "--threads=";
  OwnFlags flags;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with(kDataDir)) {
      flags.data_dir = arg.substr(kDataDir.size());
    } else if (arg.starts_with(kThreads)) {
      flags.threads = std::atoi(argv[i] + kThreads.size());
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return flags;
}

}  // namespace

int main(int argc, char** argv) {
  const OwnFlags flags = take_own_flags(argc, argv);
  const std::filesystem::path& data_dir = flags.data_dir;
  std::optional<zenvora::parallel::PoolLimit> limit;
  if (flags.threads > 0) limit.emplace(static_cast<std::size_t>(flags.threads));
  static const std::vector<zenvora::bench::CaseTexts> cases = zenvora::bench::read_cases(data_dir);
  if (cases.empty()) {
    std::fprintf(stderr, "no cases under %s: run `node bench/js/case_files.js` first\n",
                 data_dir.c_str());
    return 1;
  }
  zenvora::bench::register_stage_benchmarks(cases);
  zenvora::bench::register_scaling_benchmarks(cases);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
