'use strict';
// The remapping entry against @jridgewell/remapping: the chains of the main comparison given as
// arrays of map texts, and trees of maps found through a loader; both sides take the same texts
// and the same loader and give the JSON text of the result. Small cases are checked equal first,
// and every large one on its first run.

const assert = require('node:assert/strict');
const peerRemapping = require('@jridgewell/remapping');
const ourRemapping = require('../../lib/remapping');
const { CASES, SMALL_CASES } = require('./chains');
const { TREES, SMALL_TREES } = require('./trees');
const { readCase } = require('./case_files');
const { timeAlternatingWithRange, formatRange } = require('./timing');

const SPEED_TARGET = 15;

/** A call of `remapping` over `input` ({ root, files } or a chain of texts) giving its text. */
function runner(remapping) {
  return (input) => {
    if (Array.isArray(input)) return remapping(input, () => null).toString();
    return remapping(input.root, (file) => input.files[file] ?? null).toString();
  };
}

const contenders = { ours: runner(ourRemapping), peer: runner(peerRemapping) };

function megabytesOf(input) {
  const texts = Array.isArray(input) ? input : [input.root, ...Object.values(input.files)];
  return texts.reduce((sum, text) => sum + Buffer.byteLength(text), 0) / 1e6;
}

function checkEqual(name, input) {
  assert.equal(contenders.ours(input), contenders.peer(input), `${name}: the results differ`);
}

function pad(value, width) {
  return String(value).padStart(width);
}

async function compareRemapping() {
  const small = { ...Object.fromEntries(Object.entries(SMALL_CASES).map(([n, make]) => [n, make().texts])) };
  for (const [name, make] of Object.entries(SMALL_TREES)) small[name] = make();
  for (const [name, input] of Object.entries(small)) checkEqual(`small ${name}`, input);
  console.log(`Equal results on the small cases: ${Object.keys(small).join(', ')}`);

  const cases = Object.fromEntries(Object.keys(CASES).map((name) => [name, readCase(name)]));
  for (const [name, make] of Object.entries(TREES)) cases[name] = make();
  console.log('\nours = zenvora-sourcemap/remapping(input, loader).toString(); peer = @jridgewell/remapping, the same call');
  console.log('median ms, with the fastest and slowest run');
  console.log(
    `${'case'.padEnd(24)}${pad('input MB', 9)}${pad('ours ms', 9)}${pad('(range)', 13)}${pad('peer ms', 9)}` +
      `${pad('(range)', 14)}${pad('ratio', 8)}  target`,
  );
  const rows = [];
  for (const [name, input] of Object.entries(cases)) {
    checkEqual(name, input);
    const megabytes = megabytesOf(input);
    const times = await timeAlternatingWithRange(contenders, input);
    const ratio = times.peer.median / times.ours.median;
    const verdict = megabytes >= 1 ? `>= ${SPEED_TARGET}x: ${ratio >= SPEED_TARGET ? 'met' : 'NOT met'}` : '';
    rows.push({ name, megabytes, ours: times.ours, peer: times.peer, ratio });
    console.log(
      `${name.padEnd(24)}${pad(megabytes.toFixed(2), 9)}${pad(times.ours.median.toFixed(1), 9)}` +
        `${pad(formatRange(times.ours), 13)}${pad(times.peer.median.toFixed(1), 9)}` +
        `${pad(formatRange(times.peer), 14)}${pad(ratio.toFixed(1) + 'x', 8)}  ${verdict}`,
    );
  }
  return rows;
}

module.exports = { compareRemapping };

if (require.main === module) {
  require('./case_files').ensureCaseFiles();
  compareRemapping().catch((error) => {
    console.error(error);
    process.exitCode = 1;
  });
}
