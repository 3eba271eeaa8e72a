'use strict';
// Replays recorded client calls (bench/js/replay_record.mjs: Babel, svelte, a chain of loaders)
// through the remapping entry and through @jridgewell/remapping, side by side in one process:
// every call is given its recorded input and a loader that answers as the client's did, and its
// result is read as the clients read it, field by field (`Object.assign({}, result)`). Each
// stream is checked equal call by call first, then timed whole, the two sides alternating.
//
//   node --expose-gc bench/js/replay.js [--two-cores] [--stream NAME --side ours|peer --rounds N]
//
// With --side, only that side replays that stream, N times, and nothing is printed: the form that
// bench/js/replay_kernel_time.js runs under /usr/bin/time.

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const peerRemapping = require('@jridgewell/remapping');
const ourRemapping = require('../../lib/remapping');
const { median, settle } = require('./timing');

const ROOT = path.resolve(__dirname, '..', '..');
const REPLAY_DIR = path.join(ROOT, 'build', 'replay');
const RECORDER = path.join(__dirname, 'replay_record.mjs');

/** The recorded streams, recorded first when build/replay holds none. */
function loadStreams() {
  const names = () =>
    fs.existsSync(REPLAY_DIR) ? fs.readdirSync(REPLAY_DIR).filter((n) => n.endsWith('.json')) : [];
  if (names().length === 0) {
    execFileSync(process.execPath, [RECORDER, REPLAY_DIR], {
      stdio: ['ignore', 'inherit', 'ignore'],
    });
  }
  return names()
    .sort()
    .map((name) => JSON.parse(fs.readFileSync(path.join(REPLAY_DIR, name), 'utf8')));
}

/** A loader that answers call after call as the recorded client's loader did. */
function answering(answers) {
  let next = 0;
  return (source, ctx) => {
    const answer = answers[next++];
    if (answer === undefined)
      throw new Error(`the replayed loader was called for ${source} more often than recorded`);
    if ('source' in answer) ctx.source = answer.source;
    if ('content' in answer) ctx.content = answer.content;
    if ('ignore' in answer) ctx.ignore = answer.ignore;
    return answer.map;
  };
}

/** Replays every call of `calls` through `remapping`; the results read as the clients read them. */
function replay(remapping, calls) {
  let fields = 0;
  for (const call of calls) {
    const result = Object.assign({}, remapping(call.input, answering(call.answers), call.options));
    fields += result.mappings.length;
  }
  return fields;
}

function checkEqual(stream) {
  stream.calls.forEach((call, i) => {
    const ours = ourRemapping(call.input, answering(call.answers), call.options);
    const theirs = peerRemapping(call.input, answering(call.answers), call.options);
    assert.deepStrictEqual(
      { ...ours },
      { ...theirs },
      `${stream.name}, call ${i}: the results differ`,
    );
    assert.equal(ours.toString(), theirs.toString(), `${stream.name}, call ${i}: the texts differ`);
  });
}

/**
 * Microseconds a call of each side: median, fastest and slowest round, alternating sides. The
 * rounds follow one another with no collection forced between them, as the calls of a build do:
 * each side's garbage, and the finalizers of its native objects, are then paid for within the
 * rounds as they come, not left outside the timing.
 */
async function timeStream(calls, { budgetMs = 4000, maxRounds = 15 } = {}) {
  const sides = { ours: ourRemapping, peer: peerRemapping };
  const samples = { ours: [], peer: [] };
  const round = (name) => {
    const start = process.hrtime.bigint();
    replay(sides[name], calls);
    return Number(process.hrtime.bigint() - start) / 1e3 / calls.length;
  };
  await settle();
  // Warm-up: both sides compiled and their caches filled before anything is kept.
  let warmUs = 0;
  for (const name of ['ours', 'peer', 'ours', 'peer']) warmUs += round(name) * calls.length;
  const rounds = Math.max(
    5,
    Math.min(maxRounds, Math.floor((budgetMs * 1e3) / Math.max(1, warmUs / 2))),
  );
  for (let i = 0; i < rounds; i++) {
    for (const name of i % 2 ? ['peer', 'ours'] : ['ours', 'peer']) samples[name].push(round(name));
  }
  const summary = (values) => ({
    median: median(values),
    min: Math.min(...values),
    max: Math.max(...values),
  });
  return { ours: summary(samples.ours), peer: summary(samples.peer) };
}

const pad = (value, width) => String(value).padStart(width);
const range = ({ min, max }) => `${min.toFixed(0)}-${max.toFixed(0)}`;

async function compareReplay({ twoCores = false } = {}) {
  const streams = loadStreams();
  for (const stream of streams) checkEqual(stream);
  console.log(
    `Equal results on every recorded call: ${streams.map((s) => `${s.name} (${s.calls.length})`).join(', ')}`,
  );
  console.log(
    `\nµs a call, median of whole-stream rounds, with the fastest and slowest round${twoCores ? ' (two cores)' : ''}`,
  );
  console.log(
    `${'stream'.padEnd(38)}${pad('calls', 6)}${pad('ours µs', 10)}${pad('(range)', 12)}${pad('peer µs', 10)}` +
      `${pad('(range)', 12)}${pad('ours/peer', 11)}  goal <= 1`,
  );
  for (const stream of streams) {
    const times = await timeStream(stream.calls);
    const ratio = times.ours.median / times.peer.median;
    console.log(
      `${stream.name.padEnd(38)}${pad(stream.calls.length, 6)}${pad(times.ours.median.toFixed(1), 10)}` +
        `${pad(range(times.ours), 12)}${pad(times.peer.median.toFixed(1), 10)}${pad(range(times.peer), 12)}` +
        `${pad(ratio.toFixed(2), 11)}  ${ratio <= 1 ? 'met' : 'NOT met'}`,
    );
  }
}

/** Replays one stream on one side only, `rounds` times: what replay_kernel_time.js measures. */
function replayOneSide(streamName, side, rounds) {
  const stream = loadStreams().find((s) => s.name === streamName);
  if (stream === undefined) throw new Error(`no recorded stream ${streamName}`);
  const remapping = side === 'ours' ? ourRemapping : peerRemapping;
  for (let i = 0; i < rounds; i++) replay(remapping, stream.calls);
}

function option(name) {
  const at = process.argv.indexOf(name);
  return at === -1 ? undefined : process.argv[at + 1];
}

if (require.main === module) {
  if (option('--side') !== undefined) {
    replayOneSide(option('--stream'), option('--side'), Number(option('--rounds') ?? 1));
  } else {
    compareReplay({ twoCores: process.argv.includes('--two-cores') }).catch((error) => {
      console.error(error);
      process.exitCode = 1;
    });
  }
}

module.exports = { compareReplay, loadStreams, REPLAY_DIR };
