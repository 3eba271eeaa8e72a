'use strict';
// The remapping entry against @jridgewell/remapping: the chains of the main comparison given as
// arrays of map texts, and trees of maps found through a loader; both sides take the same texts
// and the same loader and give the JSON text of the result. Small cases are checked equal first,
// and every large one on its first run.

const assert = require('node:assert/strict');
const peerRemapping = require('@jridgewell/remapping');
const { FlattenMap } = require('@jridgewell/trace-mapping');
const ourRemapping = require('../../lib/remapping');
const { CASES, SMALL_CASES } = require('./chains');
const { TREES, SMALL_TREES } = require('./trees');
const { readCase } = require('./case_files');
const { sideBySideRow } = require('./timing');
const { isRowsChild, twoCoreRows, printSideBySide } = require('./side_by_side');

/**
 * A call of `remapping` over `input` ({ root, files } or a chain of texts) giving its text; each
 * map text goes through `asMap` first.
 */
function runner(remapping, asMap = (text) => text) {
  return (input) => {
    if (Array.isArray(input)) return remapping(input.map(asMap), () => null).toString();
    const loader = (file) => (input.files[file] === undefined ? null : asMap(input.files[file]));
    return remapping(asMap(input.root), loader).toString();
  };
}

// The peer reads no index map itself: its companion @jridgewell/trace-mapping flattens one into a
// map it takes (FlattenMap), which ours does natively.
function peerMap(text) {
  const map = JSON.parse(text);
  return map.sections ? new FlattenMap(map) : map;
}

const contenders = { ours: runner(ourRemapping), peer: runner(peerRemapping, peerMap) };

function megabytesOf(input) {
  const texts = Array.isArray(input) ? input : [input.root, ...Object.values(input.files)];
  return texts.reduce((sum, text) => sum + Buffer.byteLength(text), 0) / 1e6;
}

function checkEqual(name, input) {
  assert.equal(contenders.ours(input), contenders.peer(input), `${name}: the results differ`);
}

// Ratio peer / ours wanted with all cores: trees and index maps, and chains of 1 MB and more.
function speedTarget(row, twoCores) {
  if (twoCores) return undefined;
  if (row.name in TREES) return 5;
  return row.megabytes >= 1 ? 15 : undefined;
}

/** Times every case, ours and the peer alternating, each checked equal first; one row per case. */
async function measureCases() {
  const cases = Object.fromEntries(Object.keys(CASES).map((name) => [name, readCase(name)]));
  for (const [name, make] of Object.entries(TREES)) cases[name] = make();
  const rows = [];
  for (const [name, input] of Object.entries(cases)) {
    checkEqual(name, input);
    rows.push(await sideBySideRow(contenders, input, { name, megabytes: megabytesOf(input) }));
  }
  return rows;
}

/** Runs the comparison with all cores and on two, printed in one table; returns all cores' rows. */
async function compareRemapping() {
  const small = {
    ...Object.fromEntries(Object.entries(SMALL_CASES).map(([n, make]) => [n, make().texts])),
  };
  for (const [name, make] of Object.entries(SMALL_TREES)) small[name] = make();
  for (const [name, input] of Object.entries(small)) checkEqual(`small ${name}`, input);
  console.log(`Equal results on the small cases: ${Object.keys(small).join(', ')}`);
  console.log(
    '\nours = zenvora-sourcemap/remapping(input, loader).toString(); peer = @jridgewell/remapping, the same call',
  );
  const rows = await measureCases();
  printSideBySide(rows, twoCoreRows(__filename), speedTarget, 24);
  return rows;
}

module.exports = { compareRemapping };

if (require.main === module) {
  require('./case_files').ensureCaseFiles();
  const run = isRowsChild()
    ? measureCases().then((rows) => process.stdout.write(JSON.stringify(rows)))
    : compareRemapping();
  run.catch((error) => {
    console.error(error);
    process.exitCode = 1;
  });
}
