'use strict';
// The time that a replayed stream of small calls spends in the kernel, ours against the peer's,
// each side alone in a process timed by /usr/bin/time, on a machine made busy by one spinning
// process per core: where a call wakes threads that then find the cores taken, the kernel time
// shows it, and so does the count of waits (voluntary context switches).
//
//   node bench/js/replay_kernel_time.js [ROUNDS]

const { spawn, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { loadStreams } = require('./replay');

const TIME = '/usr/bin/time';
const STREAMS = [
  'babel per file, decoded',
  'babel per file, encoded',
  'svelte',
  'loader chain (array of encoded maps)',
];

/** One spinning process per core, stopped by the returned function. */
function makeBusy() {
  const spinners = os
    .cpus()
    .map(() => spawn(process.execPath, ['-e', 'for (;;);'], { stdio: 'ignore' }));
  return () => spinners.forEach((child) => child.kill());
}

/**
 * [wall, user, system] seconds of one side replaying `stream` `rounds` times, and its threads'
 * voluntary context switches: each time a thread went to sleep waiting, as a woken worker does.
 */
function timed(stream, side, rounds) {
  // V8's collector works on one thread, so that the threads left are the module's own.
  const args = [
    '-f',
    '%e %U %S %w',
    process.execPath,
    '--single-threaded-gc',
    path.join(__dirname, 'replay.js'),
    '--stream',
    stream,
    '--side',
    side,
    '--rounds',
    String(rounds),
  ];
  const run = spawnSync(TIME, args, { encoding: 'utf8', stdio: ['ignore', 'ignore', 'pipe'] });
  if (run.status !== 0) throw new Error(`${side} replaying ${stream} failed: ${run.stderr}`);
  return run.stderr.trim().split('\n').pop().split(' ').map(Number);
}

function replayKernelTime(rounds = 20) {
  if (!fs.existsSync(TIME)) {
    console.log(`not run: no ${TIME}`);
    return;
  }
  const recorded = new Map(loadStreams().map((stream) => [stream.name, stream.calls.length]));
  const stop = makeBusy();
  try {
    console.log(
      `seconds of a process replaying a stream ${rounds} times, ${os.cpus().length} spinning processes beside it`,
    );
    console.log(
      `${'stream'.padEnd(38)}${'calls'.padStart(7)}  side  ${'wall'.padStart(6)}${'user'.padStart(7)}` +
        `${'kernel'.padStart(8)}${'waits'.padStart(8)}`,
    );
    for (const stream of STREAMS) {
      for (const side of ['ours', 'peer']) {
        const [wall, user, system, waits] = timed(stream, side, rounds);
        const calls = (recorded.get(stream) ?? 0) * rounds;
        console.log(
          `${stream.padEnd(38)}${String(calls).padStart(7)}  ${side}  ${wall.toFixed(2).padStart(6)}` +
            `${user.toFixed(2).padStart(7)}${system.toFixed(2).padStart(8)}${String(waits).padStart(8)}`,
        );
      }
    }
  } finally {
    stop();
  }
}

if (require.main === module) replayKernelTime(Number(process.argv[2] ?? 20));

module.exports = { replayKernelTime };
