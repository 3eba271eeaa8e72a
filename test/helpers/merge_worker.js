'use strict';
// Body of one worker thread: merges a chain again and again, half of the time through a subclass
// whose constructor takes a while (so that this thread spends long stretches inside a
// construction the module makes), and between merges tries direct constructions, which must
// all be refused. Posts { refused, accepted, documents } back.
const { parentPort, workerData } = require('node:worker_threads');
const { SourceMap } = require('./addon.js');
const { minified, bundle, texts } = require('./maps.js');

const refusal = 'Class contains no `constructor`, can not new it!';

class Slow extends SourceMap {
  constructor() {
    super();
    const until = Date.now() + 1;
    while (Date.now() < until);
  }
}

function main() {
  const input = texts(minified, bundle);
  const documents = new Set();
  let refused = 0;
  let accepted = 0;
  for (let round = 0; round < workerData.rounds; round++) {
    for (let attempt = 0; attempt < 20; attempt++) {
      try {
        new SourceMap(); // eslint-disable-line no-new
        accepted += 1;
      } catch (error) {
        if (error.message !== refusal) throw error;
        refused += 1;
      }
    }
    const Class = round % 2 === 0 ? Slow : SourceMap;
    documents.add(Class.mergeMaps(input).toString());
  }
  parentPort.postMessage({ refused, accepted, documents: [...documents] });
}

// `node --test test/` runs every file under test/; outside a worker there is nothing to do.
if (parentPort) main();
