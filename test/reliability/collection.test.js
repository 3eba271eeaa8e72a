'use strict';
// Creating and dropping many instances, with output calls and external hand-offs, under forced
// collections: the records and payloads are released, so the RSS stays bounded. Sanitizer runs
// lower the count with ZV_RELIABILITY_INSTANCES and, since AddressSanitizer holds freed blocks
// in its quarantine, raise the allowed growth with ZV_RELIABILITY_RSS_ALLOWANCE_MIB.
const assert = require('node:assert/strict');
const { test } = require('node:test');
const v8 = require('node:v8');
const vm = require('node:vm');
const { SourceMap } = require('../helpers/addon.js');
const { notInWasm } = require('../helpers/build.js');
const { generatedChain } = require('./chains.js');

v8.setFlagsFromString('--expose-gc');
const gc = vm.runInNewContext('gc');

const INSTANCES = Number(process.env.ZV_RELIABILITY_INSTANCES ?? 100000);
const ROUNDS = 10;
const MiB = 1024 * 1024;
const RSS_ALLOWANCE = Number(process.env.ZV_RELIABILITY_RSS_ALLOWANCE_MIB ?? 64) * MiB;

/** Collects garbage, lets the deferred finalizers run, and collects again. */
async function collect() {
  gc();
  await new Promise((resolve) => setImmediate(resolve));
  gc();
}

test('dropped instances and external values are released', { skip: notInWasm.rss }, async (t) => {
  const chain = generatedChain(7, 2, 40);
  const expected = SourceMap.mergeMaps(chain).toString();
  const perRound = Math.max(1, Math.floor(INSTANCES / ROUNDS));
  const rssAfterRound = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    for (let i = 0; i < perRound; i += 1) {
      const merged = SourceMap.mergeMaps(chain);
      const external = merged.toExternalSourcemap();
      if (merged.toString() !== expected) assert.fail(`document differs at round ${round}`);
      const copy = SourceMap.newFromExternalSourcemap(external);
      if (!copy.toUrl().startsWith('data:application/json')) assert.fail('copy gives no data URL');
    }
    await collect();
    rssAfterRound.push(process.memoryUsage.rss());
  }
  const baseline = rssAfterRound[1];
  const final = rssAfterRound[ROUNDS - 1];
  const peak = Math.max(...rssAfterRound);
  t.diagnostic(
    `${perRound * ROUNDS} instances: RSS after round 2 ${(baseline / MiB).toFixed(1)} MiB, ` +
      `final ${(final / MiB).toFixed(1)} MiB, peak ${(peak / MiB).toFixed(1)} MiB`,
  );
  // Each instance holds some tens of kilobytes (map, encoded copy, document); keeping even a
  // small share of them would grow the RSS by far more than this allowance.
  const growth = `RSS grew by ${((final - baseline) / MiB).toFixed(1)} MiB`;
  assert.ok(final - baseline < RSS_ALLOWANCE, growth);
});

test('an external value outliving its instance is refused or valid, never a crash', async () => {
  const chain = generatedChain(8, 1, 20);
  const expected = SourceMap.mergeMaps(chain).toString();
  const externals = [];
  for (let i = 0; i < 100; i += 1) externals.push(SourceMap.mergeMaps(chain).toExternalSourcemap());
  await collect();
  await collect();
  for (const external of externals) {
    let copy;
    try {
      copy = SourceMap.newFromExternalSourcemap(external);
    } catch (error) {
      assert.equal(Object.getPrototypeOf(error), Error.prototype);
      assert.equal(typeof error.code, 'string');
      continue;
    }
    assert.equal(copy.toString(), expected);
  }
});
