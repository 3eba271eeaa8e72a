'use strict';
// Inputs made to cost time in proportion to the square of their size: names that share one
// hash of the standard library, and long chains whose every link brings its own source. Both
// must now take time in proportion to their size. The machine is shared, so the time bounds
// sit far above what the work takes (well under a second) and far below what it took before
// (many seconds), and only catch a return to the old cost.
const assert = require('node:assert/strict');
const { test } = require('node:test');
const { SourceMap } = require('../helpers/addon.js');
const { collidingNames, libstdcxxHash } = require('../helpers/colliding_names.js');
const { vlq, ownSourceChain } = require('./chains.js');

const SECONDS = 1000;

/** Runs `work` and gives its result with the milliseconds it took. */
function timed(work) {
  const start = process.hrtime.bigint();
  const result = work();
  return { result, ms: Number(process.hrtime.bigint() - start) / 1e6 };
}

test('80,000 names that collide under the standard library hash are merged in linear time', () => {
  const names = collidingNames(80_000);
  const sample = new Set(
    names.slice(0, 500).map((name) => libstdcxxHash(Buffer.from(name, 'latin1'))),
  );
  assert.equal(sample.size, 1, 'the generator gives names of one old hash value');
  // Repeats of earlier names must still find the first of them, and a mapping that uses a
  // repeat's index must point at that first entry.
  const repeats = [17, 40_000, 79_999];
  const text = JSON.stringify({
    mappings: `AAAAA,CAAA${vlq(80_000)}`,
    sources: ['flood.js'],
    names: [...names, ...repeats.map((i) => names[i])],
  });
  const { result, ms } = timed(() => SourceMap.mergeMaps([text]).toString());
  const document = JSON.parse(result);
  assert.equal(document.names.length, 80_000);
  assert.equal(document.names[79_999], names[79_999]);
  assert.equal(document.mappings, `AAAAA,CAAA${vlq(17)}`);
  assert.ok(ms < 5 * SECONDS, `took ${ms.toFixed(0)} ms`);
});

/** The chain composed link by link, each link merged with the document composed so far. */
function mergedLinkByLink(chain) {
  let document = chain[chain.length - 1];
  for (let i = chain.length - 2; i >= 0; i -= 1) {
    document = SourceMap.mergeMaps([chain[i], document]).toString();
  }
  return document;
}

test('a chain whose links meet and part gives what merging it link by link gives', () => {
  for (const shareEvery of [0, 3, 7]) {
    const chain = ownSourceChain(300, shareEvery);
    assert.equal(
      SourceMap.mergeMaps(chain).toString(),
      mergedLinkByLink(chain),
      `every ${shareEvery}`,
    );
  }
});

test('a chain of 20,000 links that each name their own source is merged in linear time', () => {
  const steps = 20_000;
  const chain = ownSourceChain(steps);
  const { result, ms } = timed(() => SourceMap.mergeMaps(chain).toString());
  const document = JSON.parse(result);
  assert.deepEqual(
    document.sources,
    Array.from({ length: steps }, (_, i) => `step${i}.js`),
  );
  // Links without contents of their own are padded, as a content after them exists.
  assert.deepEqual(
    document.sourcesContent,
    Array.from({ length: steps }, (_, i) => (i % 4 === 1 ? '' : `// link ${i}`)),
  );
  assert.deepEqual(
    document.names,
    Array.from({ length: 50 }, (_, i) => `n${i}`),
  );
  const last = steps - 1;
  assert.equal(document.mappings, `A${vlq(last)}AA${vlq(last % 50)},EAAEA;AACA`);
  assert.ok(ms < 5 * SECONDS, `took ${ms.toFixed(0)} ms`);
});
