'use strict';
// Run with --expose-gc in a child process: takes external values from instances, lets the
// instances be collected, churns the heap so that released memory is reused, then adopts the
// externals. Copies adopted before the collection must outlive their instances too. Prints one
// JSON line: whether every instance was collected, and whether every copy gave the document
// its instance gave.
const { SourceMap } = require('./addon.js');
const { minified, bundle, texts } = require('./maps.js');

const count = 8;
let collected = 0;
const registry = new FinalizationRegistry(() => {
  collected += 1;
});

function takeExternals(earlyCopies) {
  const externals = [];
  for (let i = 0; i < count; i++) {
    const map = SourceMap.mergeMaps(texts(minified, bundle));
    map.toString(); // gives the record a last encoded map too
    registry.register(map, i);
    externals.push(map.toExternalSourcemap());
    if (i % 2 === 0) {
      earlyCopies.push(SourceMap.newFromExternalSourcemap(map.toExternalSourcemap()));
    }
  }
  return externals;
}

async function collectGarbage() {
  for (let round = 0; round < 10 && collected < count; round++) {
    globalThis.gc();
    // Finalizers of wrapped objects and of the registry run after the collection, on later turns.
    await new Promise((resolve) => setImmediate(resolve));
  }
}

async function main() {
  const earlyCopies = [];
  const externals = takeExternals(earlyCopies);
  await collectGarbage();
  const churn = [];
  for (let i = 0; i < 200; i++) churn.push(SourceMap.mergeMaps(texts(bundle)).toString());
  const expected = SourceMap.mergeMaps(texts(minified, bundle)).toString();
  const adopted = externals.map((external) => SourceMap.newFromExternalSourcemap(external));
  const copies = [...earlyCopies, ...adopted];
  const equal = copies.every((copy) => copy.toString() === expected);
  process.stdout.write(`${JSON.stringify({ collected: collected === count, equal })}\n`);
}

// `node --test test/` runs every file under test/; without --expose-gc there is nothing to do.
if (typeof globalThis.gc === 'function') main();
