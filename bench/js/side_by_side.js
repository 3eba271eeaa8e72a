'use strict';
// One table of a comparison with all cores and with two: the script measures every case in this
// process (ours and the peer alternating), then again in a child process limited to two CPUs with
// taskset (CPUs 0 and 1, or ZV_BENCH_TWO_CPUS), which the pool follows (oneTBB sizes itself by the
// CPUs the process may run on): a stand-in for a two-core machine, on which the peer,
// single-threaded, loses little. The child prints its rows as JSON; each case gets one line.

const { execFileSync } = require('node:child_process');
const { formatRange } = require('./timing');

const ROWS_FLAG = '--rows-only';

function pad(value, width) {
  return String(value).padStart(width);
}

/** Whether this process is the two-core child, which prints its rows as JSON only. */
function isRowsChild() {
  return process.argv.includes(ROWS_FLAG);
}

/** The rows of `script` run in a child limited to two CPUs, by case name; empty when not run. */
function twoCoreRows(script) {
  const cpus = process.env.ZV_BENCH_TWO_CPUS ?? '0,1';
  try {
    const output = execFileSync(
      'taskset',
      ['-c', cpus, process.execPath, '--expose-gc', script, ROWS_FLAG],
      {
        encoding: 'utf8',
        stdio: ['ignore', 'pipe', 'inherit'],
        maxBuffer: 1 << 24,
      },
    );
    return new Map(JSON.parse(output).map((row) => [row.name, row]));
  } catch (error) {
    console.log(`two cores not measured: ${error.message.split('\n')[0]}`);
    return new Map();
  }
}

function verdict(ratio, target) {
  if (target === undefined) return '';
  return `>=${target}x ${ratio >= target ? 'met' : 'NOT met'}`;
}

function cells(row, target) {
  if (row === undefined)
    return `${pad('-', 8)}${pad('', 12)}${pad('-', 9)}${pad('', 14)}${pad('-', 7)}${pad('', 14)}`;
  return (
    `${pad(row.ours.median.toFixed(1), 8)}${pad(formatRange(row.ours), 12)}` +
    `${pad(row.peer.median.toFixed(1), 9)}${pad(formatRange(row.peer), 14)}` +
    `${pad(row.ratio.toFixed(1) + 'x', 7)}${pad(verdict(row.ratio, target), 14)}`
  );
}

/**
 * Prints `rows` (this process, all cores) beside `twoRows` (the child's, by name), each with its
 * target from `targetOf(row, twoCores)` (undefined: none).
 */
function printSideBySide(rows, twoRows, targetOf, nameWidth) {
  const half = `${pad('ours ms', 8)}${pad('(range)', 12)}${pad('peer ms', 9)}${pad('(range)', 14)}${pad('ratio', 7)}${pad('target', 14)}`;
  console.log('median ms, with the fastest and slowest run; ratio = peer / ours');
  console.log(
    `${''.padEnd(nameWidth + 9)}${'all cores'.padEnd(half.length)}  |  two cores (taskset)`,
  );
  console.log(`${'case'.padEnd(nameWidth)}${pad('input MB', 9)}${half}  |  ${half}`);
  for (const row of rows) {
    const two = twoRows.get(row.name);
    console.log(
      `${row.name.padEnd(nameWidth)}${pad(row.megabytes.toFixed(2), 9)}${cells(row, targetOf(row, false))}  |  ` +
        `${cells(two, two && targetOf(two, true))}`,
    );
  }
}

module.exports = { isRowsChild, twoCoreRows, printSideBySide };
