// Each stage of one mergeMaps + toString call timed alone on a generated case, for the
// breakdown that bench/js/breakdown.js prints next to the JavaScript-side timings.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>

#include "pipeline_stages.h"
#include "registration.h"
#include "zenvora/chain/internal/borrowed_views.h"
#include "zenvora/chain/pipeline.h"
#include "zenvora/parallel/piece_stages.h"
#include "zenvora/sourcemap/vlq_writer.h"

namespace zenvora::bench {

namespace {

void set_bytes(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

// The inputs of every stage, made once per benchmark outside the timing.
struct Prepared {
  std::vector<formats::VlqMap> records;
  std::vector<parallel::VlqMapView> views;
  std::vector<sourcemap::SourceMap> maps;
  sourcemap::SourceMap merged;
  sourcemap::EncodedMap encoded;
};

std::optional<Prepared> prepare(const CaseTexts& texts) {
  Prepared prepared;
  auto records = read_records(texts);
  if (!records) return std::nullopt;
  prepared.records = std::move(records).value();
  prepared.views = chain::to_views(prepared.records);
  auto maps = chain::build_maps(prepared.views);
  if (!maps) return std::nullopt;
  prepared.maps = maps.value();
  auto merged = chain::compose_chain(std::move(maps).value());
  if (!merged) return std::nullopt;
  prepared.merged = std::move(merged).value();
  prepared.encoded = sourcemap::write_vlq(prepared.merged);
  return prepared;
}

void bench_from_json(benchmark::State& state, const CaseTexts& texts) {
  for (auto _ : state) {
    auto records = read_records(texts);
    if (!records) return state.SkipWithError("a text is not a valid record");
    benchmark::DoNotOptimize(records);
  }
  set_bytes(state, texts.total_bytes);
}

void bench_to_view(benchmark::State& state, const Prepared& prepared, const CaseTexts& texts) {
  for (auto _ : state) benchmark::DoNotOptimize(chain::to_views(prepared.records));
  set_bytes(state, texts.total_bytes);
}

void bench_build_map(benchmark::State& state, const Prepared& prepared, const CaseTexts& texts) {
  for (auto _ : state) {
    auto maps = chain::build_maps(prepared.views);
    if (!maps) return state.SkipWithError("a map does not build");
    benchmark::DoNotOptimize(maps);
  }
  set_bytes(state, texts.total_bytes);
}

void bench_extends_chain(benchmark::State& state, const Prepared& prepared,
                         const CaseTexts& texts) {
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<sourcemap::SourceMap> maps = prepared.maps;
    state.ResumeTiming();
    // Timed with the release of the results composed on the way, which the chain hands to the
    // pool and waits for, as one mergeMaps call does; only the final result's is left out.
    auto merged = chain::compose_chain(std::move(maps));
    if (!merged) return state.SkipWithError("composition failed");
    state.PauseTiming();
    { const auto released = std::move(merged); }
    state.ResumeTiming();
  }
  set_bytes(state, texts.total_bytes);
}

void bench_write_vlq(benchmark::State& state, Prepared& prepared) {
  for (auto _ : state) {
    // encode_map takes the map's tables, so each run encodes a copy made outside the timing.
    state.PauseTiming();
    sourcemap::SourceMap map = prepared.merged;
    state.ResumeTiming();
    benchmark::DoNotOptimize(chain::encode_map(map));
    state.PauseTiming();
    { const auto released = std::move(map); }
    state.ResumeTiming();
  }
  set_bytes(state, prepared.encoded.mappings.size());
}

void bench_to_json(benchmark::State& state, const Prepared& prepared) {
  std::size_t length = 0;
  for (auto _ : state) {
    std::string document = parallel::write_document(prepared.encoded);
    length = document.size();
    benchmark::DoNotOptimize(document);
  }
  set_bytes(state, length);
}

// Everything native in one call and its toString, for comparison with the sum of the stages.
void bench_native_total(benchmark::State& state, const CaseTexts& texts) {
  for (auto _ : state) {
    auto records = read_records(texts);
    if (!records) return state.SkipWithError("a text is not a valid record");
    const auto views = chain::to_views(records.value());
    auto merged = chain::merge_maps(views);
    if (!merged.ok()) return state.SkipWithError("merge failed");
    chain::NativeSourceMap record{std::move(merged).value(), std::nullopt};
    auto document = chain::encode_document(record);
    benchmark::DoNotOptimize(document);
  }
  set_bytes(state, texts.total_bytes);
}

}  // namespace

void register_stage_benchmarks(const std::vector<CaseTexts>& cases) {
  for (const CaseTexts& texts : cases) {
    // Prepared data lives for the whole program, like the registered benchmarks.
    auto* prepared = new std::optional<Prepared>(prepare(texts));
    if (!*prepared) continue;
    Prepared& p = **prepared;
    const std::string prefix = "stage/" + texts.name + "/";
    // A fixed iteration count instead of a minimum time where an iteration does untimed work
    // (copying maps), which Google Benchmark's own choice of the count does not see.
    auto add = [&](const std::string& stage, auto body, int64_t iterations = 0) {
      auto* registered = benchmark::RegisterBenchmark((prefix + stage).c_str(), body)
                             ->Unit(benchmark::kMillisecond)
                             ->UseRealTime();
      if (iterations > 0) {
        registered->Iterations(iterations);
      } else {
        registered->MinTime(0.3);
      }
    };
    add("from_json", [&texts](benchmark::State& s) { bench_from_json(s, texts); });
    add("to_view", [&p, &texts](benchmark::State& s) { bench_to_view(s, p, texts); });
    add("build_map", [&p, &texts](benchmark::State& s) { bench_build_map(s, p, texts); });
    add(
        "extends_chain", [&p, &texts](benchmark::State& s) { bench_extends_chain(s, p, texts); },
        8);
    add("write_vlq", [&p](benchmark::State& s) { bench_write_vlq(s, p); });
    add("to_json", [&p](benchmark::State& s) { bench_to_json(s, p); });
    add("native_total", [&texts](benchmark::State& s) { bench_native_total(s, texts); });
  }
}

}  // namespace zenvora::bench
