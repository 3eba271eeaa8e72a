// zv_core_bench: the stages of mergeMaps + toString on the generated cases.
//
//   zv_core_bench [--data_dir=DIR] [Google Benchmark flags]
//
// DIR defaults to build/bench-data, where `node bench/js/case_files.js` writes the cases.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

#include "case_texts.h"
#include "registration.h"

namespace {

// Takes our own flag out of argv so that Google Benchmark sees only its own.
std::filesystem::path take_data_dir(int& argc, char** argv) {
  constexpr std::string_view kFlag = "--data_dir=";
  std::filesystem::path dir = "build/bench-data";
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with(kFlag)) {
      dir = arg.substr(kFlag.size());
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return dir;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path data_dir = take_data_dir(argc, argv);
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
