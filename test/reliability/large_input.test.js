'use strict';
// Very large input: a huge mappings text, a map whose generated lines run to millions and a long
// chain. Each succeeds or fails with a clear error, never a crash. The default sizes keep
// `npm test` quick; ZV_RELIABILITY_FULL=1 (run by CI) uses a 100 MB mappings text, ten million
// lines and a chain of 50,000 maps.
const assert = require('node:assert/strict');
const { test } = require('node:test');
const { SourceMap } = require('../helpers/addon.js');

const FULL = process.env.ZV_RELIABILITY_FULL === '1';
const MAPPINGS_BYTES = FULL ? 100 * 1024 * 1024 : 8 * 1024 * 1024;
const LINES = FULL ? 10_000_000 : 1_000_000;

/** The segment "CAAC" repeated, as one line of `bytes` bytes mapping column i to column i. */
function longLine(bytes) {
  return 'AAAA' + ',CAAC'.repeat(Math.floor((bytes - 4) / 5));
}

test('a huge mappings text on one line is merged', () => {
  const mappings = longLine(MAPPINGS_BYTES);
  const text = JSON.stringify({ mappings, sources: ['big.js'] });
  const merged = SourceMap.mergeMaps([text]);
  const document = merged.toString();
  assert.ok(document.length > mappings.length);
  assert.ok(document.includes(`"mappings":"${mappings}"`), 'the written mappings equal the input');
});

test('a huge mappings text composed with a map of the same size is merged', () => {
  const mappings = longLine(MAPPINGS_BYTES / 4);
  const text = JSON.stringify({ mappings, sources: ['big.js'] });
  const document = JSON.parse(SourceMap.mergeMaps([text, text]).toString());
  assert.equal(document.mappings, mappings);
});

test('a huge mappings text with a fault at its very end fails clearly', () => {
  const text = JSON.stringify({ mappings: longLine(MAPPINGS_BYTES) + ',=', sources: ['big.js'] });
  assert.throws(() => SourceMap.mergeMaps([text]), {
    code: 'GenericFailure',
    message: '[Zenvora-SourceMap] Internal SourceMap Error',
  });
});

test('a huge record that is cut short fails clearly', () => {
  const text = JSON.stringify({ mappings: longLine(MAPPINGS_BYTES), sources: ['big.js'] });
  assert.throws(() => SourceMap.mergeMaps([text.slice(0, -3)]), {
    code: 'InvalidArg',
    message: /^Failed to parse source map at index `0`: .+ at line 1 column \d+$/,
  });
});

test('generated line numbers that run to millions', () => {
  const mappings = ';'.repeat(LINES) + 'AAAA';
  const merged = SourceMap.mergeMaps([JSON.stringify({ mappings, sources: ['far.js'] })]);
  const document = JSON.parse(merged.toString());
  assert.equal(document.mappings, mappings);
  const composed = SourceMap.mergeMaps([
    JSON.stringify({ mappings: 'AAAA,CAAC', sources: ['mid.js'] }),
    JSON.stringify({ mappings: ';'.repeat(LINES) + 'AAAA', sources: ['far.js'] }),
  ]);
  // Line 0 of the middle file has no mapping in the far map: the original locations are dropped.
  assert.equal(JSON.parse(composed.toString()).mappings, 'A,C');
});

test('a million empty segments produce nothing and cost no lines', () => {
  const mappings = ','.repeat(1_000_000) + ';,'.repeat(1000) + 'AAAA';
  const merged = SourceMap.mergeMaps([JSON.stringify({ mappings, sources: ['a.js'] })]);
  const document = JSON.parse(merged.toString());
  assert.equal(document.mappings, ';'.repeat(1000) + 'AAAA');
});

test('a chain of thousands of maps is merged, and one bad map among them fails it', () => {
  const steps = FULL ? 50_000 : 5_000;
  const link = JSON.stringify({ mappings: 'AAAA,EAAE;AACA', sources: ['step.js'] });
  const first = JSON.stringify({ mappings: 'AAAA,EAAE;AACA', sources: ['src/original.js'] });
  const chain = Array.from({ length: steps }, (_, i) => (i === steps - 1 ? first : link));
  const document = JSON.parse(SourceMap.mergeMaps(chain).toString());
  // Every link keeps its own source in the list; the mappings lead to the first step's source.
  assert.deepEqual(document.sources, ['step.js', 'src/original.js']);
  assert.equal(document.mappings, 'ACAA,EAAE;AACA');

  chain[Math.floor(steps / 2)] = JSON.stringify({ mappings: 'AAAAC', sources: ['step.js'] });
  assert.throws(() => SourceMap.mergeMaps(chain), {
    code: 'GenericFailure',
    message: '[Zenvora-SourceMap] Internal SourceMap Error',
  });
});
