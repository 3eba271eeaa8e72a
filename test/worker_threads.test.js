'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { Worker } = require('node:worker_threads');
const { SourceMap } = require('./helpers/addon.js');
const maps = require('./helpers/maps.js');

function runWorker(rounds) {
  return new Promise((resolve, reject) => {
    const script = path.join(__dirname, 'helpers', 'merge_worker.js');
    const worker = new Worker(script, { workerData: { rounds } });
    let result;
    worker.once('message', (message) => { result = message; });
    worker.once('error', reject);
    worker.once('exit', (code) => {
      if (code === 0) resolve(result);
      else reject(new Error(`worker exited with ${code}`));
    });
  });
}

test('four worker threads merge at once while direct constructions stay refused', async () => {
  const rounds = 150;
  const results = await Promise.all(Array.from({ length: 4 }, () => runWorker(rounds)));
  for (const { refused, accepted, documents } of results) {
    assert.equal(accepted, 0);
    assert.equal(refused, rounds * 20);
    assert.deepEqual(documents, [maps.minifiedThroughBundleDocument]);
  }
  // The main thread's class is its own and still works.
  assert.equal(SourceMap.mergeMaps(maps.texts(maps.bundle)).toString(), maps.bundleDocument);
});
