'use strict';
// Timing of two contenders on the same input in one process: warm-up first, then runs that
// alternate between them so that drift of the machine touches both alike.

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The process counts as idle once its threads use less than this share of one core over a short
// wait, and is waited for at most this long.
const IDLE_SHARE = 0.2;
const IDLE_PROBE_MS = 5;
const IDLE_WAIT_LIMIT_MS = 1000;

/**
 * Waits until the process's own threads are idle: after a collection, V8's background threads
 * go on sweeping the heap and returning its pages to the system for tens of milliseconds, and
 * that work, the cost of the run before, would otherwise be timed on the next run's clock.
 */
async function waitUntilIdle() {
  const start = Date.now();
  while (Date.now() - start < IDLE_WAIT_LIMIT_MS) {
    const cpu = process.cpuUsage();
    const wallStart = process.hrtime.bigint();
    await sleep(IDLE_PROBE_MS);
    const used = process.cpuUsage(cpu);
    const wallMicros = Number(process.hrtime.bigint() - wallStart) / 1e3;
    if (used.user + used.system < IDLE_SHARE * wallMicros) return;
  }
}

// Between runs: a full collection, then a turn of the event loop, in which Node-API runs the
// finalizers of collected native objects (a synchronous loop would keep every earlier result's
// native memory alive), as it happens between the calls of a real build; then a wait until the
// collector's background work is done.
async function settle() {
  if (typeof global.gc === 'function') global.gc();
  await new Promise(setImmediate);
  await waitUntilIdle();
}

async function timeOnce(run, input) {
  await settle();
  const start = process.hrtime.bigint();
  const output = run(input);
  const elapsed = Number(process.hrtime.bigint() - start) / 1e6;
  if (typeof output !== 'string' || output.length === 0) throw new Error('no document produced');
  return elapsed;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

/**
 * The timed runs of each contender of `contenders` ({ name: run }) on `input`, in milliseconds:
 * `warmup` runs each first (not returned), then `runs` alternating runs each, or fewer when they
 * exceed `budgetMs` in total.
 */
async function sampleAlternating(
  contenders,
  input,
  { warmup = 2, runs = 11, budgetMs = 20000 } = {},
) {
  const names = Object.keys(contenders);
  const samples = Object.fromEntries(names.map((name) => [name, []]));
  let warmupMs = 0;
  for (let i = 0; i < warmup; i++) {
    for (const name of names) warmupMs += await timeOnce(contenders[name], input);
  }
  const perRound = warmupMs / Math.max(1, warmup);
  const rounds = Math.max(3, Math.min(runs, Math.floor(budgetMs / Math.max(1, perRound))));
  for (let round = 0; round < rounds; round++) {
    // Alternate which contender goes first, so that neither always runs after the other's garbage.
    const order = round % 2 ? [...names].reverse() : names;
    for (const name of order) samples[name].push(await timeOnce(contenders[name], input));
  }
  return samples;
}

/** Median milliseconds of each contender, timed as sampleAlternating times them. */
async function timeAlternating(contenders, input, options) {
  const samples = await sampleAlternating(contenders, input, options);
  return Object.fromEntries(Object.keys(samples).map((name) => [name, median(samples[name])]));
}

/** As timeAlternating, with each contender's fastest and slowest run beside its median. */
async function timeAlternatingWithRange(contenders, input, options) {
  const samples = await sampleAlternating(contenders, input, options);
  return Object.fromEntries(
    Object.entries(samples).map(([name, timed]) => [
      name,
      { median: median(timed), min: Math.min(...timed), max: Math.max(...timed) },
    ]),
  );
}

/**
 * One row of a side-by-side table: `fields` with both contenders' times on `input` (medians and
 * ranges) and the peer's median over ours.
 */
async function sideBySideRow(contenders, input, fields, options) {
  const times = await timeAlternatingWithRange(contenders, input, options);
  return {
    ...fields,
    ours: times.ours,
    peer: times.peer,
    ratio: times.peer.median / times.ours.median,
  };
}

/** A contender's fastest and slowest run as "min-max" milliseconds. */
function formatRange({ min, max }) {
  return `${min.toFixed(1)}-${max.toFixed(1)}`;
}

module.exports = {
  timeAlternating,
  timeAlternatingWithRange,
  sideBySideRow,
  formatRange,
  median,
  settle,
};
