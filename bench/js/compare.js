'use strict';
// The comparison table: ours against @jridgewell/remapping on every generated case, after a check
// on small chains of the same shapes that both give the same mappings.

const { CASES, SMALL_CASES } = require('./chains');
const { readCase } = require('./case_files');
const { checkEquivalence } = require('./equivalence');
const { timeAlternatingWithRange, formatRange: range } = require('./timing');
const contenders = require('./contenders');

// Ratio peer / ours wanted for a case of `megabytes` of input, with all cores or with two.
function speedTarget(megabytes, twoThreads) {
  if (megabytes >= 1) return twoThreads ? 15 : 25;
  return megabytes >= 0.09 && megabytes <= 0.2 ? 6 : undefined;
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

function pad(value, width) {
  return String(value).padStart(width);
}

/**
 * Runs the comparison and prints its table; returns one row per case. `twoThreads` only labels
 * the targets: the caller limits the process to two cores (taskset), which the pool follows.
 */
async function compare({ twoThreads = false, check = true } = {}) {
  if (check) {
    console.log('Equivalence check on small chains:');
    checkAllEquivalent();
  }
  console.log('\nours = SourceMap.mergeMaps(texts).toString(); peer = remapping(texts.map(JSON.parse)).toString()');
  console.log('median ms, with the fastest and slowest run');
  console.log(
    `${'case'.padEnd(20)}${pad('input MB', 9)}${pad('ours ms', 9)}${pad('(range)', 13)}${pad('peer ms', 9)}` +
      `${pad('(range)', 14)}${pad('ratio', 8)}${pad('ours MB/s', 10)}  target`,
  );
  const rows = [];
  for (const name of Object.keys(CASES)) {
    const texts = readCase(name);
    const megabytes = inputMegabytes(texts);
    const times = await timeAlternatingWithRange(contenders, texts);
    const ratio = times.peer.median / times.ours.median;
    const target = speedTarget(megabytes, twoThreads);
    const verdict = target ? `>= ${target}x: ${ratio >= target ? 'met' : 'NOT met'}` : '';
    rows.push({ name, megabytes, ours: times.ours, peer: times.peer, ratio, target });
    console.log(
      `${name.padEnd(20)}${pad(megabytes.toFixed(2), 9)}${pad(times.ours.median.toFixed(1), 9)}` +
        `${pad(range(times.ours), 13)}${pad(times.peer.median.toFixed(1), 9)}${pad(range(times.peer), 14)}` +
        `${pad(ratio.toFixed(1) + 'x', 8)}${pad((megabytes / (times.ours.median / 1000)).toFixed(0), 10)}  ${verdict}`,
    );
  }
  return rows;
}

module.exports = { compare };

if (require.main === module) {
  const twoThreads = process.argv.includes('--two-threads');
  compare({ twoThreads, check: !process.argv.includes('--no-check') });
}
