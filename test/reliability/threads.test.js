'use strict';
// Worker threads load the module and merge chains in a loop while the main thread does too:
// every document equals the one merged on a single thread, and no thread can construct the class
// directly, not even while another thread is inside a construction the module makes.
// ZV_RELIABILITY_FULL=1 runs ten times as many rounds of the eight-worker test.
const assert = require('node:assert/strict');
const path = require('node:path');
const { test } = require('node:test');
const { Worker } = require('node:worker_threads');
const { SourceMap } = require('../helpers/addon.js');
const maps = require('../helpers/maps.js');
const { allChains } = require('./chains.js');

const WORKERS = 8;
const ROUNDS = process.env.ZV_RELIABILITY_FULL === '1' ? 400 : 40;

function runWorker(workerData) {
  return new Promise((resolve, reject) => {
    const worker = new Worker(path.join(__dirname, '..', 'helpers', 'merge_worker.js'), {
      workerData,
    });
    let report;
    worker.once('message', (message) => {
      report = message;
    });
    worker.once('error', reject);
    worker.once('exit', (code) => {
      if (code !== 0 || report === undefined) reject(new Error(`worker exited with code ${code}`));
      else resolve(report);
    });
  });
}

test('workers and the main thread merge the same chains to the same documents', async () => {
  const chains = allChains();
  const expected = chains.map((chain) => SourceMap.mergeMaps(chain).toString());
  const workerData = { chains, expected, iterations: ROUNDS };
  const workers = Array.from({ length: WORKERS }, () => runWorker(workerData));

  let finished = false;
  const all = Promise.all(workers).finally(() => {
    finished = true;
  });
  let mainRounds = 0;
  let mainMismatches = 0;
  let mainAccepted = 0;
  while (!finished) {
    chains.forEach((chain, i) => {
      if (SourceMap.mergeMaps(chain).toString() !== expected[i]) mainMismatches += 1;
    });
    try {
      new SourceMap();
      mainAccepted += 1;
    } catch {
      // refused, as it must be
    }
    mainRounds += 1;
    await new Promise((resolve) => setImmediate(resolve));
  }

  const reports = await all;
  assert.equal(reports.length, WORKERS);
  for (const report of reports) {
    const clean = {
      mismatches: 0,
      acceptedConstructions: 0,
      refusedConstructions: ROUNDS * 3,
      wrongFailures: 0,
      rounds: ROUNDS,
    };
    assert.deepEqual(report, clean);
  }
  assert.equal(mainMismatches, 0);
  assert.equal(mainAccepted, 0, 'direct constructions on the main thread are refused');
  assert.ok(mainRounds > 0);
});

test('a worker that loads the module and exits leaves the other threads working', async () => {
  const chains = allChains().slice(0, 2);
  const expected = chains.map((chain) => SourceMap.mergeMaps(chain).toString());
  for (let i = 0; i < 4; i += 1) {
    const report = await runWorker({ chains, expected, iterations: 1 });
    assert.equal(report.mismatches, 0);
  }
  assert.equal(SourceMap.mergeMaps(chains[1]).toString(), expected[1]);
});

test('four workers merge through a slow subclass while direct constructions stay refused', async () => {
  const rounds = 150;
  const constructionRepeats = 20;
  const workerData = {
    chains: [maps.texts(maps.minified, maps.bundle)],
    expected: [maps.minifiedThroughBundleDocument],
    iterations: rounds,
    slowRounds: true,
    constructionRepeats,
  };
  const reports = await Promise.all(Array.from({ length: 4 }, () => runWorker(workerData)));
  for (const report of reports) {
    assert.equal(report.acceptedConstructions, 0);
    assert.equal(report.refusedConstructions, rounds * constructionRepeats * 3);
    assert.equal(report.mismatches, 0);
    assert.equal(report.wrongFailures, 0);
  }
  // The main thread's class is its own and still works.
  assert.equal(SourceMap.mergeMaps(maps.texts(maps.bundle)).toString(), maps.bundleDocument);
});

// On one core the pool has no worker to give; asking for one anyway makes oneTBB print a warning
// on the standard error of the user's process. Large calls of both entries run there silently.
test('large calls on a single core print nothing', (t) => {
  const { spawnSync } = require('node:child_process');
  if (spawnSync('taskset', ['-c', '0', 'true']).status !== 0) return t.skip('no taskset');
  const script = `
    const { SourceMap } = require(${JSON.stringify(path.join(__dirname, '..', 'helpers', 'addon.js'))});
    const remapping = require(${JSON.stringify(path.join(__dirname, '..', '..', 'lib', 'remapping'))});
    const map = (sources) => JSON.stringify({ version: 3, sources, names: [],
      mappings: 'AAAA' + ';AAAA,CAAC'.repeat(300000) });
    SourceMap.mergeMaps([map(['b.js']), map(['a.js'])]).toString();
    remapping(map(['a.js']), () => null).toString();
    console.log('done');
  `;
  const run = spawnSync('taskset', ['-c', '0', process.execPath, '-e', script], {
    encoding: 'utf8',
  });
  assert.equal(run.stdout.trim(), 'done', run.stderr);
  assert.equal(run.stderr, '');
});
