'use strict';
// `npm run bench`: the engine's Google Benchmarks (MB/s of reading and writing VLQ text), the
// comparison tables against @jridgewell/remapping (each with all cores and with two; the
// remapping entry's also by input size and form, and over recorded calls of real clients, with
// their kernel time on a busy machine; the WebAssembly build's, built by `cmake --preset wasm` or
// `npm run prebuild`), the breakdown of one call, the parallel scaling of the read and build
// stages, the peak memory of ours and of the peer, and the cost of inputs made to be costly.

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const { ensureCaseFiles } = require('./case_files');
const { ENGINE_BENCH_PATH } = require('./build_dir');
const { compare } = require('./compare');
const { compareRemapping } = require('./remapping_compare');
const { remappingSizes } = require('./remapping_sizes');
const { breakdown } = require('./breakdown');
const { peakRss } = require('./peak_rss');
const { hostileInputs } = require('./hostile_inputs');
const { compareReplay } = require('./replay');
const { replayKernelTime } = require('./replay_kernel_time');

function heading(text) {
  console.log(`\n=== ${text} ===`);
}

function engineBenchmarks() {
  heading('Engine benchmarks (zv_engine_bench)');
  if (!fs.existsSync(ENGINE_BENCH_PATH)) {
    console.log(`not built: ${ENGINE_BENCH_PATH}`);
    return;
  }
  execFileSync(ENGINE_BENCH_PATH, [], { stdio: 'inherit' });
}

// A script run again in a process limited to two cores, which the pool follows (oneTBB sizes
// itself by the CPUs the process may run on): a stand-in for a two-core machine. The two
// comparisons print their two-core column themselves (side_by_side.js).
function onTwoCores(title, script, args) {
  heading(`${title}, the process limited to two cores (taskset)`);
  const cpus = process.env.ZV_BENCH_TWO_CPUS ?? '0,1';
  try {
    execFileSync(
      'taskset',
      ['-c', cpus, process.execPath, '--expose-gc', `${__dirname}/${script}`, ...args],
      {
        stdio: 'inherit',
      },
    );
  } catch (error) {
    console.log(`not run: ${error.message}`);
  }
}

// The fallback where no native prebuilt loads, in a process of its own that loads it
// (ZENVORA_FORCE_WASM=1); it has no pool, so two cores change only what the peer gets.
function inWasmBuild(title, prefix) {
  heading(title);
  const [command, ...args] = [
    ...prefix,
    process.execPath,
    '--expose-gc',
    `${__dirname}/wasm_compare.js`,
  ];
  try {
    execFileSync(command, args, {
      stdio: 'inherit',
      env: { ...process.env, ZENVORA_FORCE_WASM: '1' },
    });
  } catch (error) {
    console.log(`not run: ${error.message}`);
  }
}

async function main() {
  heading('Generating the benchmark inputs');
  ensureCaseFiles();
  engineBenchmarks();
  heading('Ours against @jridgewell/remapping');
  await compare();
  heading('zenvora-sourcemap/remapping against @jridgewell/remapping');
  await compareRemapping();
  heading('zenvora-sourcemap/remapping by input size and form');
  await remappingSizes();
  onTwoCores('zenvora-sourcemap/remapping by input size and form', 'remapping_sizes.js', [
    '--two-cores',
  ]);
  heading(
    'Recorded client calls replayed: zenvora-sourcemap/remapping against @jridgewell/remapping',
  );
  await compareReplay();
  onTwoCores('Recorded client calls replayed', 'replay.js', ['--two-cores']);
  heading('Kernel time of replayed small calls on a busy machine');
  replayKernelTime();
  inWasmBuild('The WebAssembly build against @jridgewell/remapping', []);
  inWasmBuild(
    'The WebAssembly build against @jridgewell/remapping, the process limited to two cores (taskset)',
    ['taskset', '-c', process.env.ZV_BENCH_TWO_CPUS ?? '0,1'],
  );
  heading('Breakdown');
  await breakdown();
  heading('Peak memory');
  for (const name of ['bundle-then-minify', 'two-minifiers']) {
    peakRss(name, 1);
    peakRss(name, 10);
  }
  heading('Hostile inputs');
  await hostileInputs();
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
