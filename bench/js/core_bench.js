'use strict';
// Runs the C++ stage benchmark (bench/core, zv_core_bench) on the generated cases and gives its
// timings by name: "stage/<case>/<stage>", "read_build/<case>/threads:<n>" and
// "pool_control/threads:<n>", in milliseconds.

const { execFileSync } = require('node:child_process');
const { DATA_DIR } = require('./case_files');
const { CORE_BENCH_PATH } = require('./build_dir');

function runCoreBench(filter = '^(stage|read_build|pool_control)/', threads = 0) {
  const output = execFileSync(
    CORE_BENCH_PATH,
    [
      `--data_dir=${DATA_DIR}`,
      `--benchmark_filter=${filter}`,
      '--benchmark_format=json',
      `--threads=${threads}`,
    ],
    { encoding: 'utf8', maxBuffer: 64 << 20, stdio: ['ignore', 'pipe', 'inherit'] },
  );
  const timings = new Map();
  for (const result of JSON.parse(output).benchmarks) {
    // Names carry Google Benchmark's suffixes, such as "/min_time:0.300/real_time".
    const name = result.name
      .replace(/\/(min_time|iterations):[^/]*/, '')
      .replace(/\/real_time$/, '');
    timings.set(name, result.real_time);
  }
  return timings;
}

module.exports = { runCoreBench };
