'use strict';
// Where the time of one mergeMaps + toString goes, per case. The native stages are timed alone by
// the C++ stage benchmark on the same texts; the whole calls are timed from JavaScript, and what
// they take beyond their native stages is the conversion between JavaScript and native texts.
// For scale, Buffer.from / buffer.toString show what V8 takes to convert the same texts to and
// from UTF-8 on its own.

const os = require('node:os');
const { CASES } = require('./chains');
const { readCase } = require('./case_files');
const { runCoreBench } = require('./core_bench');
const { median, settle } = require('./timing');
const { ADDON_PATH } = require('./build_dir');

const { SourceMap } = require(ADDON_PATH);

async function medianMs(run, runs = 9) {
  const samples = [];
  run();
  for (let i = 0; i < runs; i++) {
    await settle();
    const start = process.hrtime.bigint();
    run();
    samples.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  return median(samples);
}

async function jsSideTimings(texts) {
  const merged = SourceMap.mergeMaps(texts);
  const documentBytes = Buffer.from(merged.toString());
  return {
    mergeMaps: await medianMs(() => SourceMap.mergeMaps(texts)),
    toString: await medianMs(() => merged.toString()),
    textsToUtf8: await medianMs(() => texts.map((text) => Buffer.from(text, 'utf8'))),
    utf8ToString: await medianMs(() => documentBytes.toString('utf8')),
  };
}

function printCase(name, native, js) {
  const stage = (key) => native.get(`stage/${name}/${key}`) ?? NaN;
  const mergeNative =
    stage('from_json') + stage('to_view') + stage('build_map') + stage('extends_chain');
  const outputNative = stage('write_vlq') + stage('to_json');
  const rows = [
    [
      'texts out of JavaScript',
      js.mergeMaps - mergeNative,
      `(V8 alone, Buffer.from: ${js.textsToUtf8.toFixed(1)})`,
    ],
    ['reading records (from_json)', stage('from_json'), ''],
    ['views', stage('to_view'), ''],
    ['building maps (build_map)', stage('build_map'), ''],
    ['composing (extends)', stage('extends_chain'), ''],
    ['writing mappings (write_vlq)', stage('write_vlq'), ''],
    ['writing the document (to_json)', stage('to_json'), ''],
    [
      'making the JavaScript string',
      js.toString - outputNative,
      `(V8 alone, buffer.toString: ${js.utf8ToString.toFixed(1)})`,
    ],
  ];
  const total = js.mergeMaps + js.toString;
  console.log(
    `\n${name}: mergeMaps ${js.mergeMaps.toFixed(1)} ms + toString ${js.toString.toFixed(1)} ms = ${total.toFixed(1)} ms`,
  );
  for (const [label, ms, note] of rows) {
    const share = ((100 * ms) / total).toFixed(0).padStart(3);
    console.log(`  ${label.padEnd(32)}${ms.toFixed(1).padStart(8)} ms ${share}%  ${note}`);
  }
}

function printScaling(native) {
  const cores = os.availableParallelism();
  console.log(`\nRead and build stages, pool limited to one thread vs all (${cores} cores):`);
  const control = [...native.keys()].filter((key) => key.startsWith('pool_control/threads:'));
  if (control.length === 2) {
    const [one, all] = control.map((key) => native.get(key));
    console.log(
      `  32 tasks of pure arithmetic (what this machine gives a perfectly parallel stage): ${(one / all).toFixed(1)}x`,
    );
  }
  for (const name of Object.keys(CASES)) {
    const runs = [...native.keys()].filter((key) => key.startsWith(`read_build/${name}/threads:`));
    if (runs.length !== 2) continue;
    const [one, all] = runs.map((key) => native.get(key));
    const speedup = one / all;
    const target =
      name === 'chain-32'
        ? `  target >= ${cores / 2}x: ${speedup >= cores / 2 ? 'met' : 'NOT met'}`
        : '';
    console.log(
      `  ${name.padEnd(20)} 1 thread ${one.toFixed(1)} ms, all ${all.toFixed(1)} ms: ${speedup.toFixed(1)}x${target}`,
    );
  }
}

const NATIVE_STAGES = [
  'from_json',
  'build_map',
  'extends_chain',
  'write_vlq',
  'to_json',
  'native_total',
];

// The native stages again with the pool limited to two threads (tbb::global_control), beside
// the same stages with all threads, for the cases of the targets.
function printTwoThreadStages(native) {
  const names = ['bundle-then-minify', 'two-minifiers', 'chain-1MB', 'chain-0.1MB'];
  const two = runCoreBench(`^stage/(${names.join('|')})/`, 2);
  console.log('\nNative stages, all threads / two threads (ms):');
  console.log(`  ${'case'.padEnd(20)}${NATIVE_STAGES.map((stage) => stage.padStart(15)).join('')}`);
  for (const name of names) {
    const cell = (stage) => {
      const all = native.get(`stage/${name}/${stage}`);
      const limited = two.get(`stage/${name}/${stage}`);
      return `${all?.toFixed(1) ?? '-'} / ${limited?.toFixed(1) ?? '-'}`.padStart(15);
    };
    console.log(`  ${name.padEnd(20)}${NATIVE_STAGES.map(cell).join('')}`);
  }
}

/** Prints the breakdown of every case and the scaling of the parallel stages. */
async function breakdown() {
  const native = runCoreBench();
  console.log(
    'Breakdown of one mergeMaps + toString (native stages timed alone in zv_core_bench):',
  );
  for (const name of Object.keys(CASES))
    printCase(name, native, await jsSideTimings(readCase(name)));
  printTwoThreadStages(native);
  printScaling(native);
}

module.exports = { breakdown };

if (require.main === module) breakdown();
