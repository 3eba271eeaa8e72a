'use strict';
// Run in a child process: merges one large map again and again, dropping each result, and
// prints one JSON line with the size of the map's text and the RSS (MiB) after the first merge
// and the highest RSS seen. The event loop turns between merges, as between the requests of a
// server, because Node runs the finalizers that release native records on a later turn; with
// `no-yield` it never turns, and every dropped record stays until the end. The mode says what
// else each round does with its result: nothing, `toString` (the record then keeps its encoded
// map instead of the map), or a copy through `newFromExternalSourcemap` (a second record).
const { SourceMap } = require('./addon.js');

const [mode = 'merge', rounds = '32', lines = '2000', turns = 'yield'] = process.argv.slice(2);
const line = `AAAA${',CAAC'.repeat(999)}`;
const mappings = Array.from({ length: Number(lines) }, () => line).join(';');
const text = JSON.stringify({ mappings, sources: ['large.js'] });
const MiB = 1024 * 1024;

function useOnce() {
  const merged = SourceMap.mergeMaps([text]);
  if (mode === 'toString') merged.toString();
  if (mode === 'copy') SourceMap.newFromExternalSourcemap(merged.toExternalSourcemap());
}

async function main() {
  useOnce();
  const first = process.memoryUsage.rss();
  let peak = first;
  for (let round = 1; round < Number(rounds); round += 1) {
    useOnce();
    if (turns === 'yield') await new Promise((resolve) => setImmediate(resolve));
    peak = Math.max(peak, process.memoryUsage.rss());
  }
  const textMiB = text.length / MiB;
  process.stdout.write(
    `${JSON.stringify({ textMiB, firstMiB: first / MiB, peakMiB: peak / MiB })}\n`,
  );
}

main();
