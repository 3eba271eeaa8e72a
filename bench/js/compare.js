'use strict';
// The comparison table: ours against @jridgewell/remapping on every generated case, after a check
// on small chains of the same shapes that both give the same mappings.

const { CASES, SMALL_CASES } = require('./chains');
const { readCase } = require('./case_files');
const { checkEquivalence } = require('./equivalence');
const { timeAlternating } = require('./timing');
const contenders = require('./contenders');

const SPEED_TARGETS = { 'bundle-then-minify': 15, 'three-step': 15 };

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

/** Runs the comparison and prints its table; returns one row per case. */
async function compare() {
  console.log('Equivalence check on small chains:');
  checkAllEquivalent();
  console.log('\nours = SourceMap.mergeMaps(texts).toString(); peer = remapping(texts.map(JSON.parse)).toString()');
  console.log(`${'case'.padEnd(20)}${pad('input MB', 10)}${pad('ours ms', 10)}${pad('peer ms', 10)}${pad('ratio', 8)}${pad('ours MB/s', 11)}${pad('peer MB/s', 11)}  target`);
  const rows = [];
  for (const name of Object.keys(CASES)) {
    const texts = readCase(name);
    const megabytes = inputMegabytes(texts);
    const medians = await timeAlternating(contenders, texts);
    const ratio = medians.peer / medians.ours;
    const target = SPEED_TARGETS[name];
    const verdict = target ? `>= ${target}x: ${ratio >= target ? 'met' : 'NOT met'}` : '';
    rows.push({ name, megabytes, ...medians, ratio, target });
    console.log(
      `${name.padEnd(20)}${pad(megabytes.toFixed(1), 10)}${pad(medians.ours.toFixed(1), 10)}` +
        `${pad(medians.peer.toFixed(1), 10)}${pad(ratio.toFixed(1) + 'x', 8)}` +
        `${pad((megabytes / (medians.ours / 1000)).toFixed(0), 11)}` +
        `${pad((megabytes / (medians.peer / 1000)).toFixed(0), 11)}  ${verdict}`,
    );
  }
  return rows;
}

module.exports = { compare };

if (require.main === module) compare();
