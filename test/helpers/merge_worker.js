'use strict';
// Body of one worker thread of the thread tests: loads the module in its own environment and,
// round after round, merges every chain (half of the rounds through a subclass whose constructor
// takes a while, when asked, so that this thread spends long stretches inside a construction the
// module makes), checks each document and the copy through an external value against the
// expected ones, merges a failing chain, and tries direct constructions, which must all be
// refused. Posts { mismatches, acceptedConstructions, refusedConstructions, wrongFailures,
// rounds } back.
const { parentPort, workerData } = require('node:worker_threads');
const { SourceMap } = require('./addon.js');

const CONSTRUCTION_REFUSED = 'Class contains no `constructor`, can not new it!';
const ENGINE_FAILURE = '[Zenvora-SourceMap] Internal SourceMap Error';

class Slow extends SourceMap {
  constructor() {
    super();
    const until = Date.now() + 1;
    while (Date.now() < until);
  }
}

class Subclass extends SourceMap {}

const DIRECT_CONSTRUCTIONS = [
  () => new SourceMap(),
  () => Reflect.construct(SourceMap, []),
  () => new Subclass(),
];

function constructionIsRefused(construct) {
  try {
    construct();
    return false;
  } catch (error) {
    if (error instanceof Error && error.message === CONSTRUCTION_REFUSED) return true;
    throw error;
  }
}

function main() {
  const { chains, expected, iterations, slowRounds = false, constructionRepeats = 1 } = workerData;
  // A chain whose second element fails to build: the failure reaches each thread as its own error.
  const failingChain = [chains[0][0], JSON.stringify({ mappings: 'AAAAC', sources: ['a.js'] })];
  const report = {
    mismatches: 0,
    acceptedConstructions: 0,
    refusedConstructions: 0,
    wrongFailures: 0,
    rounds: iterations,
  };
  for (let round = 0; round < iterations; round += 1) {
    const Class = slowRounds && round % 2 === 0 ? Slow : SourceMap;
    chains.forEach((chain, i) => {
      const merged = Class.mergeMaps(chain);
      if (merged.toString() !== expected[i]) report.mismatches += 1;
      const copy = Class.newFromExternalSourcemap(merged.toExternalSourcemap());
      if (copy.toString() !== expected[i]) report.mismatches += 1;
    });
    try {
      SourceMap.mergeMaps(failingChain);
      report.wrongFailures += 1;
    } catch (error) {
      if (error.code !== 'GenericFailure' || error.message !== ENGINE_FAILURE) {
        report.wrongFailures += 1;
      }
    }
    for (let repeat = 0; repeat < constructionRepeats; repeat += 1) {
      for (const construct of DIRECT_CONSTRUCTIONS) {
        if (constructionIsRefused(construct)) report.refusedConstructions += 1;
        else report.acceptedConstructions += 1;
      }
    }
  }
  parentPort.postMessage(report);
}

// `node --test test/` runs every file under test/; outside a worker there is nothing to do.
if (parentPort) main();
