'use strict';
// Run in a child process: one way of using the remapping entry over and over, then one JSON line
// with what it cost, in MiB. The event loop turns between calls, as between the requests of a
// server, so that finalizers run.
//   drop: results of a 10 MB map made and dropped; RSS after the first call and the highest seen.
//   throw: walks whose loader throws; RSS after the first and after the last.
//   address: documents read and kept alive; address space they add, per document.
//   cycle: a loader that gives every source the input map again; its error and the peak RSS.
//   offset: an index map of some 130 bytes whose one section starts at line 2^26; the length of
//   the result's mappings and the peak RSS.
const fs = require('node:fs');
const { remapping, native } = require('./remapping.js');

const MiB = 1024 * 1024;
const [mode, rounds = '60'] = process.argv.slice(2);
const text = JSON.stringify({
  version: 3,
  sources: ['large.js'],
  names: [],
  mappings: `AAAA${',CAAC'.repeat(2_000_000)}`,
});

function status(field) {
  const match = new RegExp(`${field}:\\s*(\\d+) kB`).exec(
    fs.readFileSync('/proc/self/status', 'utf8'),
  );
  return Number(match[1]) / 1024;
}

const turn = () => new Promise((resolve) => setImmediate(resolve));
const thrower = () => {
  throw new Error('the loader failed');
};

async function main() {
  if (mode === 'drop' || mode === 'throw') {
    const once = () => {
      if (mode === 'drop') return remapping(text, () => null).toString();
      try {
        remapping(text, thrower);
      } catch {
        // The failed walk is the case measured: what it read must be released.
      }
    };
    once();
    await turn();
    const first = process.memoryUsage.rss() / MiB;
    let peak = first;
    for (let round = 1; round < Number(rounds); round += 1) {
      once();
      await turn();
      peak = Math.max(peak, process.memoryUsage.rss() / MiB);
    }
    return { firstMiB: first, peakMiB: peak, lastMiB: process.memoryUsage.rss() / MiB };
  }
  if (mode === 'address') {
    native.read(text);
    const before = status('VmSize');
    const kept = Array.from({ length: 5 }, () => native.read(text));
    return {
      textMiB: text.length / MiB,
      perDocumentMiB: (status('VmSize') - before) / kept.length,
    };
  }
  if (mode === 'offset') {
    const section = {
      offset: { line: 2 ** 26, column: 0 },
      map: { version: 3, sources: ['a.js'], names: [], mappings: 'AAAA' },
    };
    const { mappings } = remapping(JSON.stringify({ version: 3, sections: [section] }), () => null);
    return { mappingsLength: mappings.length, peakMiB: status('VmHWM') };
  }
  const small = JSON.stringify({
    version: 3,
    sources: ['a.js'],
    names: [],
    mappings: `AAAA${';AAAA'.repeat(100_000)}`,
  });
  let message = 'no error';
  try {
    remapping(small, () => small);
  } catch (error) {
    message = error.message;
  }
  return { message, peakMiB: status('VmHWM') };
}

main().then((outcome) => process.stdout.write(`${JSON.stringify(outcome)}\n`));
