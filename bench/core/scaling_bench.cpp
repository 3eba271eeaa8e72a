// The read and build stages of a case with the pool limited to one thread and with all of it:
// the ratio of the two is the parallel speed-up of the stages that run on the pool.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "pipeline_stages.h"
#include "registration.h"
#include "zenvora/chain/internal/borrowed_views.h"
#include "zenvora/parallel/thread_pool.h"

namespace zenvora::bench {

namespace {

void bench_read_build(benchmark::State& state, const CaseTexts& texts) {
  const auto threads = static_cast<std::size_t>(state.range(0));
  const parallel::PoolLimit limit(threads);
  for (auto _ : state) {
    auto records = read_records(texts);
    if (!records) return state.SkipWithError("a text is not a valid record");
    auto maps = chain::build_maps(chain::to_views(records.value()));
    if (!maps) return state.SkipWithError("a map does not build");
    benchmark::DoNotOptimize(maps);
    // Releasing the maps is not part of these stages (composition consumes them), and it runs
    // on one thread, so it stays out of the timing.
    state.PauseTiming();
    {
      const auto released_maps = std::move(maps);
      const auto released_records = std::move(records);
    }
    state.ResumeTiming();
  }
  state.counters["threads"] = static_cast<double>(threads);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(texts.total_bytes));
}

// The same shape of work with nothing but arithmetic: 32 equal tasks of a few milliseconds on the
// pool. Its speed-up is what the machine gives a perfectly parallel stage, the yardstick for the
// read and build stages (shared or throttled processors show here first).
void bench_pool_control(benchmark::State& state) {
  const auto threads = static_cast<std::size_t>(state.range(0));
  const parallel::PoolLimit limit(threads);
  constexpr std::size_t kTasks = 32;
  std::vector<uint64_t> results(kTasks);
  for (auto _ : state) {
    parallel::parallel_for_index(kTasks, [&results](std::size_t task) {
      uint64_t x = task;
      for (int step = 0; step < 6'000'000; ++step)
        x = x * 6364136223846793005u + 1442695040888963407u;
      results[task] = x;
    });
    benchmark::DoNotOptimize(results.data());
  }
  state.counters["threads"] = static_cast<double>(threads);
}

// Runs `registered` once on one thread and once on the whole pool.
void on_one_thread_and_all(benchmark::internal::Benchmark* registered) {
  const auto all_threads = static_cast<int64_t>(parallel::default_pool_threads());
  registered->ArgName("threads")
      ->Arg(1)
      ->Arg(all_threads)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinTime(0.5);
}

}  // namespace

void register_scaling_benchmarks(const std::vector<CaseTexts>& cases) {
  for (const CaseTexts& texts : cases) {
    on_one_thread_and_all(benchmark::RegisterBenchmark(
        ("read_build/" + texts.name).c_str(),
        [&texts](benchmark::State& s) { bench_read_build(s, texts); }));
  }
  on_one_thread_and_all(benchmark::RegisterBenchmark("pool_control", bench_pool_control));
}

}  // namespace zenvora::bench
