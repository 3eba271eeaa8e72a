'use strict';
// One worker of the thread test: loads the module in its own environment, merges every chain in
// a loop, compares each document with the main thread's, merges a failing chain, and tries direct
// constructions between merges while other threads are constructing instances.
const { parentPort, workerData } = require('node:worker_threads');
const { SourceMap } = require('../helpers/addon.js');

const { chains, expected, iterations } = workerData;
const CONSTRUCTION_REFUSED = 'Class contains no `constructor`, can not new it!';
// A chain whose second element fails to build: the failure reaches each thread as its own error.
const FAILING_CHAIN = [chains[0][0], JSON.stringify({ mappings: 'AAAAC', sources: ['a.js'] })];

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
let wrongFailures = 0;
for (let round = 0; round < iterations; round += 1) {
  chains.forEach((chain, i) => {
    const merged = SourceMap.mergeMaps(chain);
    if (merged.toString() !== expected[i]) mismatches += 1;
    const copy = SourceMap.newFromExternalSourcemap(merged.toExternalSourcemap());
    if (copy.toString() !== expected[i]) mismatches += 1;
  });
  try {
    SourceMap.mergeMaps(FAILING_CHAIN);
    wrongFailures += 1;
  } catch (error) {
    const engineFailure = '[Zenvora-SourceMap] Internal SourceMap Error';
    if (error.code !== 'GenericFailure' || error.message !== engineFailure) wrongFailures += 1;
  }
  const constructions = [
    () => new SourceMap(),
    () => Reflect.construct(SourceMap, []),
    () => new Subclass(),
  ];
  for (const construct of constructions) {
    if (!constructionIsRefused(construct)) acceptedConstructions += 1;
  }
}
parentPort.postMessage({ mismatches, acceptedConstructions, wrongFailures, rounds: iterations });
