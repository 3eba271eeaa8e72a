'use strict';
// The comparison table: ours against @jridgewell/remapping on every generated case, after a check
// on small chains of the same shapes that both give the same mappings.

const { CASES, SMALL_CASES } = require('./chains');
const { readCase } = require('./case_files');
const { checkEquivalence } = require('./equivalence');
const { sideBySideRow } = require('./timing');
const { isRowsChild, twoCoreRows, printSideBySide } = require('./side_by_side');
const contenders = require('./contenders');

// Ratio peer / ours wanted for a case of `megabytes` of input, with all cores or with two: chains
// of 3.6 MB and more, of about 1 MB and of about 0.1 MB.
function speedTarget(megabytes, twoCores) {
  if (megabytes >= 3.6) return twoCores ? 12 : 25;
  if (megabytes >= 0.8 && megabytes <= 1.1) return twoCores ? undefined : 10;
  return megabytes >= 0.09 && megabytes <= 0.2 && !twoCores ? 6 : undefined;
}

function inputMegabytes(texts) {
  return texts.reduce((sum, text) => sum + Buffer.byteLength(text), 0) / 1e6;
}

function checkAllEquivalent() {
  for (const [name, make] of Object.entries(SMALL_CASES)) {
    const compared = checkEquivalence(make().texts, contenders);
    console.log(`  ${name}: both map the same ${compared} positions`);
  }
}

/** Times every case, ours and the peer alternating; one row per case. */
async function measureCases() {
  const rows = [];
  for (const name of Object.keys(CASES)) {
    const texts = readCase(name);
    rows.push(await sideBySideRow(contenders, texts, { name, megabytes: inputMegabytes(texts) }));
  }
  return rows;
}

/**
 * Runs the comparison with all cores, then in a child process on two, and prints both in one
 * table; returns the rows of all cores.
 */
async function compare({ check = true } = {}) {
  if (check) {
    console.log('Equivalence check on small chains:');
    checkAllEquivalent();
  }
  console.log(
    '\nours = SourceMap.mergeMaps(texts).toString(); peer = remapping(texts.map(JSON.parse)).toString()',
  );
  const rows = await measureCases();
  const twoRows = twoCoreRows(__filename);
  printSideBySide(rows, twoRows, (row, twoCores) => speedTarget(row.megabytes, twoCores), 20);
  return rows;
}

module.exports = { compare };

if (require.main === module) {
  if (isRowsChild()) {
    measureCases().then((rows) => process.stdout.write(JSON.stringify(rows)));
  } else {
    compare({ check: !process.argv.includes('--no-check') });
  }
}
