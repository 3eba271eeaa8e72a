'use strict';
// Peak resident memory of one merge of a case, ours and the peer's, each in a process of its own:
// the child loads its contender and the texts, notes its peak so far, runs the merge once and
// reports its peak after it. The peak is the kernel's VmHWM: getrusage's maxrss would carry the
// parent's peak over into the child, since Linux keeps it across execve.

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const { readCase } = require('./case_files');

function peakKb() {
  const status = fs.readFileSync('/proc/self/status', 'utf8');
  return Number(/^VmHWM:\s+(\d+) kB/m.exec(status)[1]);
}

async function child(contenderName, caseName, calls) {
  const contender = require('./contenders')[contenderName];
  const texts = readCase(caseName);
  const beforeKb = peakKb();
  let document = '';
  for (let call = 0; call < calls; call++) {
    document = contender(texts);
    // Between calls, as in a build: the event loop turns, so finalizers of collected results run.
    await new Promise(setImmediate);
  }
  const afterKb = peakKb();
  process.stdout.write(JSON.stringify({ beforeKb, afterKb, length: document.length }));
}

function measure(contenderName, caseName, calls) {
  const output = execFileSync(
    process.execPath,
    [__filename, '--child', contenderName, caseName, String(calls)],
    {
      encoding: 'utf8',
    },
  );
  return JSON.parse(output);
}

/** Prints the peak RSS of ours and of the peer over `calls` merges of `caseName`; returns both in MB. */
function peakRss(caseName = 'bundle-then-minify', calls = 1) {
  const mb = (kb) => kb / 1024;
  const results = {
    ours: measure('ours', caseName, calls),
    peer: measure('peer', caseName, calls),
  };
  const what = calls === 1 ? 'one merge' : `${calls} merges in a row`;
  console.log(
    `\nPeak RSS of ${what} of ${caseName} (mergeMaps + toString), each contender in its own process:`,
  );
  for (const [name, { beforeKb, afterKb }] of Object.entries(results)) {
    console.log(
      `  ${name.padEnd(5)} ${mb(afterKb).toFixed(0).padStart(5)} MB peak (${mb(beforeKb).toFixed(0)} MB with the texts loaded, ` +
        `+${mb(afterKb - beforeKb).toFixed(0)} MB for the merge)`,
    );
  }
  const met = results.ours.afterKb <= results.peer.afterKb;
  console.log(`  target, ours no higher than the peer's: ${met ? 'met' : 'NOT met'}`);
  return { ours: mb(results.ours.afterKb), peer: mb(results.peer.afterKb) };
}

module.exports = { peakRss };

if (process.argv[2] === '--child') {
  child(process.argv[3], process.argv[4], Number(process.argv[5] ?? 1));
} else if (require.main === module) {
  peakRss(process.argv[2], Number(process.argv[3] ?? 1));
}
