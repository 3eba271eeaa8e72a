'use strict';
// Which build the benchmark times: build/release (what `npm run bench` builds) unless
// ZV_BENCH_BUILD names another build directory, for example a profiling build. The module itself
// reads no environment setting; only this benchmark does.

const path = require('node:path');

const BUILD_DIR = path.resolve(__dirname, '../..', process.env.ZV_BENCH_BUILD || 'build/release');

module.exports = {
  BUILD_DIR,
  ADDON_PATH: path.join(BUILD_DIR, 'zenvora_sourcemap.node'),
  CORE_BENCH_PATH: path.join(BUILD_DIR, 'bench', 'zv_core_bench'),
  ENGINE_BENCH_PATH: path.join(BUILD_DIR, 'bench', 'zv_engine_bench'),
};
