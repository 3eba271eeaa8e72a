'use strict';
// Inputs made to cost the remapping entry time in proportion to the square of their size: names
// and sources that share one hash of the standard library, index maps of many sections, and
// trees of many maps under a root of many lines. Each must now take time in proportion to its
// size. The machine is shared, so the bounds sit far above what the work takes and only catch a
// return to the old cost: an absolute bound for the hashes (seconds, against tens of
// milliseconds), and for the others a ratio between two sizes four times apart of the processor
// time the call takes on all threads (the least of five runs; linear gives about 4, the old
// cost 16), which the pool's spread over the cores does not hide as it hides wall time.
const assert = require('node:assert/strict');
const { test } = require('node:test');
const peer = require('@jridgewell/remapping');
const { collidingNames, libstdcxxHash } = require('../helpers/colliding_names.js');
const { remapping } = require('../helpers/remapping.js');
const { vlq } = require('./chains.js');

function timed(work) {
  const start = process.hrtime.bigint();
  const result = work();
  return { result, ms: Number(process.hrtime.bigint() - start) / 1e6 };
}

function leastCpuMs(work) {
  // The least of five runs: other work on a shared machine only adds to a run's processor time
  // (its caches and memory are shared), and twice it moved the median of the WebAssembly build,
  // about a second a run, past the bound (7.7 against 7.5).
  const times = [0, 1, 2, 3, 4].map(() => {
    const start = process.cpuUsage();
    work();
    const used = process.cpuUsage(start);
    return (used.user + used.system) / 1000;
  });
  return Math.min(...times);
}

/** How many times longer the work takes at four times the size. */
function growth(make) {
  const small = make(1);
  const large = make(4);
  small();
  return leastCpuMs(large) / leastCpuMs(small);
}

test('65,536 names or sources that collide under the standard library hash take linear time', () => {
  const names = collidingNames(65_536);
  const sample = new Set(
    names.slice(0, 500).map((name) => libstdcxxHash(Buffer.from(name, 'latin1'))),
  );
  assert.equal(sample.size, 1, 'the generator gives names of one old hash value');
  // Sources are resolved as paths first, which joins a few of them; the peer says which. A
  // leaf's source is read up to a NUL character, so those are left out.
  const sources = names.filter((name) => !name.includes('\0'));
  const cases = [
    [
      'names',
      { sources: ['flood.js'], names, mappings: `AAAAA${',CAAAC'.repeat(names.length - 1)}` },
    ],
    ['sources', { sources, names: [], mappings: `AAAA${',CCAA'.repeat(sources.length - 1)}` }],
  ];
  for (const [name, input] of cases) {
    const text = JSON.stringify({ version: 3, ...input });
    const { result, ms } = timed(() => remapping(text, () => null));
    const expected = peer(text, () => null);
    assert.deepEqual(result.names, expected.names, name);
    assert.deepEqual(result.sources, expected.sources, name);
    assert.equal(result.mappings, expected.mappings, name);
    assert.ok(ms < 5000, `${name}: took ${ms.toFixed(0)} ms`);
  }
});

test('an index map is read in time linear in its sections', () => {
  const indexMap = (scale) => {
    const sections = Array.from({ length: 5000 * scale }, (_, i) => ({
      offset: { line: i, column: 0 },
      map: { version: 3, sources: [`s${i}.js`], names: [], mappings: 'AAAA' },
    }));
    return JSON.stringify({ version: 3, sections });
  };
  const result = remapping(indexMap(1), () => null);
  assert.equal(result.sources.length, 5000);
  assert.equal(result.sources[4999], 's4999.js');
  const ratio = growth((scale) => {
    const text = indexMap(scale);
    return () => remapping(text, () => null);
  });
  assert.ok(ratio < 9, `four times the sections took ${ratio.toFixed(1)} times as long`);
});

test('a tree of many maps under a root of many lines is traced in time linear in both', () => {
  const child = JSON.stringify({
    version: 3,
    sources: ['original.js'],
    names: [],
    mappings: 'AAAA',
  });
  const loader = (file) => (file.startsWith('s') ? child : null);
  // Every source of the root has a map, and each one's lines come in a run of five.
  const tree = (scale) => {
    const maps = 10_000 * scale;
    const run = ';AAAA'.repeat(4);
    const mappings = `AAAA${run}${`;A${vlq(1)}AA${run}`.repeat(maps - 1)}`;
    const sources = Array.from({ length: maps }, (_, i) => `s${i}.js`);
    return JSON.stringify({ version: 3, sources, names: [], mappings });
  };
  const result = remapping(tree(1), loader);
  assert.equal(result.mappings, `AAAA${';AAAA'.repeat(49_999)}`);
  assert.equal(result.sources.length, 1);
  const ratio = growth((scale) => {
    const text = tree(scale);
    return () => remapping(text, loader);
  });
  // The bound of the index maps' test: far from the old cost's 16, and clear of what a noisy run
  // of linear work gives.
  assert.ok(ratio < 9, `four times the maps and lines took ${ratio.toFixed(1)} times as long`);
});
