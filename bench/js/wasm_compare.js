'use strict';
// The WebAssembly build (what loads where no native prebuilt does) against @jridgewell/remapping:
// SourceMap.mergeMaps + toString on the generated chains, and the remapping entry on the chains
// and the trees, side by side in one process. Run with ZENVORA_FORCE_WASM=1 (run.js does), so
// that the package entry loads the WebAssembly build; it checks that it did. The fallback must be
// faster than the peer on every case of 1 MB or more.

const peerRemapping = require('@jridgewell/remapping');
const { SourceMap } = require('../../index.js');
const ourRemapping = require('../../lib/remapping');
const { loadedBuild } = require('../../lib/load_addon');
const { CASES } = require('./chains');
const { TREES } = require('./trees');
const { readCase } = require('./case_files');
const { timeAlternatingWithRange, formatRange } = require('./timing');

function pad(value, width) {
  return String(value).padStart(width);
}

function megabytesOf(texts) {
  return texts.reduce((sum, text) => sum + Buffer.byteLength(text), 0) / 1e6;
}

const remapOver = (remapping) => (input) =>
  Array.isArray(input)
    ? remapping(input, () => null).toString()
    : remapping(input.root, (file) => input.files[file] ?? null).toString();

async function table(title, contenders, cases) {
  console.log(`\n${title}`);
  console.log('median ms, with the fastest and slowest run');
  console.log(
    `${'case'.padEnd(24)}${pad('input MB', 9)}${pad('wasm ms', 9)}${pad('(range)', 13)}${pad('peer ms', 9)}` +
      `${pad('(range)', 14)}${pad('ratio', 8)}  target`,
  );
  const rows = [];
  for (const [name, input] of Object.entries(cases)) {
    const megabytes = megabytesOf(
      Array.isArray(input) ? input : [input.root, ...Object.values(input.files)],
    );
    if (contenders.ours(input) !== contenders.peer(input) && !title.startsWith('mergeMaps')) {
      throw new Error(`${name}: the results differ`);
    }
    const times = await timeAlternatingWithRange(contenders, input);
    const ratio = times.peer.median / times.ours.median;
    const verdict = megabytes >= 1 ? `faster than the peer: ${ratio > 1 ? 'met' : 'NOT met'}` : '';
    rows.push({ name, megabytes, ratio });
    console.log(
      `${name.padEnd(24)}${pad(megabytes.toFixed(2), 9)}${pad(times.ours.median.toFixed(1), 9)}` +
        `${pad(formatRange(times.ours), 13)}${pad(times.peer.median.toFixed(1), 9)}` +
        `${pad(formatRange(times.peer), 14)}${pad(ratio.toFixed(1) + 'x', 8)}  ${verdict}`,
    );
  }
  return rows;
}

async function compareWasm() {
  const build = loadedBuild('zenvora_sourcemap');
  if (build.kind !== 'wasm')
    throw new Error(`the ${build.kind} build loaded: set ZENVORA_FORCE_WASM=1`);
  console.log(`WebAssembly build: ${build.file}`);
  const chains = Object.fromEntries(Object.keys(CASES).map((name) => [name, readCase(name)]));
  const merge = {
    ours: (texts) => SourceMap.mergeMaps(texts).toString(),
    peer: (texts) =>
      peerRemapping(
        texts.map((text) => JSON.parse(text)),
        () => null,
      ).toString(),
  };
  await table(
    'mergeMaps(texts).toString() against remapping(texts.map(JSON.parse)).toString()',
    merge,
    chains,
  );
  const trees = { ...chains };
  for (const [name, make] of Object.entries(TREES)) trees[name] = make();
  await table(
    'zenvora-sourcemap/remapping against @jridgewell/remapping, the same call',
    {
      ours: remapOver(ourRemapping),
      peer: remapOver(peerRemapping),
    },
    trees,
  );
}

module.exports = { compareWasm };

if (require.main === module) {
  require('./case_files').ensureCaseFiles();
  compareWasm().catch((error) => {
    console.error(error);
    process.exitCode = 1;
  });
}
