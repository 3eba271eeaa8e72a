'use strict';
// Where the remapping entry is faster than @jridgewell/remapping, by input size and form: the
// tree of compiled, bundled and minified files (trees.js) at 0.01 to 10 MB, each handed over as
// JSON texts, as objects with encoded mappings, or as objects with decoded mappings (as svelte
// and Babel hand theirs). Both sides make the same call with the same loader; the text form ends
// in toString(), the object forms in the result's mappings. The results are also written to
// build/bench-results/remapping-sizes.json, which scripts/readme_figures.js puts in the README.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { decode } = require('@jridgewell/sourcemap-codec');
const peerRemapping = require('@jridgewell/remapping');
const ourRemapping = require('../../lib/remapping');
const { TREES } = require('./trees');
const { timeAlternatingWithRange, formatRange } = require('./timing');

const RESULTS_DIR = path.resolve(__dirname, '../../build/bench-results');

// Tree sizes: files × lines per file, about 0.01, 0.1, 1 and 10 MB of map text.
const SIZES = [
  { count: 2, lineCount: 18 },
  { count: 4, lineCount: 90 },
  { count: 10, lineCount: 360 },
  { count: 60, lineCount: 600 },
];

const FORMS = {
  text: { label: 'JSON texts', convert: (text) => text },
  encoded: { label: 'objects, encoded mappings', convert: (text) => JSON.parse(text) },
  decoded: {
    label: 'objects, decoded mappings',
    convert: (text) => {
      const map = JSON.parse(text);
      return { ...map, mappings: decode(map.mappings) };
    },
  },
};

/** The tree `tree` ({ root, files } of texts) in form `form`. */
function inForm(tree, form) {
  const { convert } = FORMS[form];
  return {
    root: convert(tree.root),
    files: Object.fromEntries(
      Object.entries(tree.files).map(([file, text]) => [file, convert(text)]),
    ),
  };
}

function runner(remapping, form) {
  return (input) => {
    const result = remapping(input.root, (file) => input.files[file] ?? null);
    return form === 'text' ? result.toString() : result.mappings;
  };
}

function megabytesOf(tree) {
  return (
    [tree.root, ...Object.values(tree.files)].reduce(
      (sum, text) => sum + Buffer.byteLength(text),
      0,
    ) / 1e6
  );
}

function pad(value, width) {
  return String(value).padStart(width);
}

async function remappingSizes({ label = `${os.availableParallelism()} cores` } = {}) {
  console.log('median ms, with the fastest and slowest run; ratio = peer / ours');
  console.log(
    `${'input MB'.padEnd(10)}${'form'.padEnd(28)}${pad('ours ms', 9)}${pad('(range)', 15)}${pad('peer ms', 9)}${pad('(range)', 15)}${pad('ratio', 8)}`,
  );
  const rows = [];
  for (const size of SIZES) {
    const tree = TREES['ts-bundle-minify-tree'](size);
    const megabytes = megabytesOf(tree);
    for (const form of Object.keys(FORMS)) {
      const input = inForm(tree, form);
      const contenders = { ours: runner(ourRemapping, form), peer: runner(peerRemapping, form) };
      assert.equal(
        contenders.ours(input),
        contenders.peer(input),
        `${megabytes} MB ${form}: the results differ`,
      );
      const times = await timeAlternatingWithRange(contenders, input, {
        runs: 21,
        budgetMs: 10000,
      });
      const ratio = times.peer.median / times.ours.median;
      rows.push({ megabytes, form, ours: times.ours, peer: times.peer, ratio });
      console.log(
        `${megabytes.toFixed(2).padEnd(10)}${FORMS[form].label.padEnd(28)}${pad(times.ours.median.toFixed(2), 9)}` +
          `${pad(formatRange(times.ours), 15)}${pad(times.peer.median.toFixed(2), 9)}` +
          `${pad(formatRange(times.peer), 15)}${pad(ratio.toFixed(1) + 'x', 8)}`,
      );
    }
  }
  fs.mkdirSync(RESULTS_DIR, { recursive: true });
  const file = path.join(RESULTS_DIR, `remapping-sizes-${label.replace(/\W+/g, '-')}.json`);
  fs.writeFileSync(
    file,
    `${JSON.stringify({ label, node: process.version, forms: FORMS, rows }, null, 2)}\n`,
  );
  console.log(`written to ${path.relative(process.cwd(), file)}`);
  return rows;
}

module.exports = { remappingSizes, FORMS };

if (require.main === module) {
  const twoCores = process.argv.includes('--two-cores');
  remappingSizes(twoCores ? { label: 'two cores' } : undefined).catch((error) => {
    console.error(error);
    process.exitCode = 1;
  });
}
