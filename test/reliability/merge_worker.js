'use strict';
// One worker of the thread test: loads the module in its own environment, merges every chain in
// a loop, compares each document with the main thread's, and tries direct constructions between
// merges while other threads are constructing instances.
const { parentPort, workerData } = require('node:worker_threads');
const { SourceMap } = require('../helpers/addon.js');

const { chains, expected, iterations } = workerData;
const CONSTRUCTION_REFUSED = 'Class contains no `constructor`, can not new it!';

class Subclass extends SourceMap {}

function constructionIsRefused(construct) {
  try {
    construct();
    return false;
  } catch (error) {
    return error instanceof Error && error.message === CONSTRUCTION_REFUSED;
  }
}

let mismatches = 0;
let acceptedConstructions = 0;
for (let round = 0; round < iterations; round += 1) {
  chains.forEach((chain, i) => {
    const merged = SourceMap.mergeMaps(chain);
    if (merged.toString() !== expected[i]) mismatches += 1;
    const copy = SourceMap.newFromExternalSourcemap(merged.toExternalSourcemap());
    if (copy.toString() !== expected[i]) mismatches += 1;
  });
  for (const construct of [() => new SourceMap(), () => Reflect.construct(SourceMap, []), () => new Subclass()]) {
    if (!constructionIsRefused(construct)) acceptedConstructions += 1;
  }
}
parentPort.postMessage({ mismatches, acceptedConstructions, rounds: iterations });
