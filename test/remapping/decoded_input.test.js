'use strict';
// Decoded mappings given as objects are written as VLQ text before they are read natively: the
// text is @jridgewell/sourcemap-codec's encoding of the same lines, and a segment that is not well
// formed keeps the arrays, so that the native reader reports it as before.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { encode } = require('@jridgewell/sourcemap-codec');
const { encodeDecodedBytes } = require('../../lib/remapping/input');

/** The VLQ text of decoded `lines` as a string, or null. */
function encodeDecoded(lines, sources, names) {
  return encodeDecodedBytes(lines, sources, names)?.toString('latin1') ?? null;
}
const { remapBoth } = require('../helpers/remapping_peer');

function randomLines(seed, lineCount) {
  let state = seed;
  const next = (limit) => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state % limit;
  };
  const extremes = [0, 1, 15, 16, 31, 32, 1023, 1024, 0x7fffffff];
  const field = (limit) => (next(8) === 0 ? extremes[next(extremes.length)] % limit : next(limit));
  return Array.from({ length: lineCount }, () =>
    Array.from({ length: next(6) }, () => {
      const kind = next(3);
      if (kind === 0) return [field(0x80000000)];
      const segment = [field(0x80000000), field(3), field(0x80000000), field(0x80000000)];
      return kind === 1 ? segment : [...segment, field(2)];
    }),
  );
}

test('the VLQ text of decoded lines is sourcemap-codec encoding of them, unsorted lines included', () => {
  for (let seed = 1; seed <= 50; seed++) {
    const lines = randomLines(seed, 1 + (seed % 7) * 5);
    assert.equal(encodeDecoded(lines, ['a', 'b', 'c'], ['x', 'y']), encode(lines), `seed ${seed}`);
  }
  assert.equal(encodeDecoded([], [], []), '');
  assert.equal(encodeDecoded([[], [[0]], []], [], undefined), ';A;');
});

test('decoded lines that are not well formed are left to the native reader', () => {
  const cases = [
    ['a line that is not an array', [[[0]], 'AAAA']],
    ['a segment that is not an array', [[0]]],
    ['a segment of two fields', [[[0, 0]]]],
    ['a segment of six fields', [[[0, 0, 0, 0, 0, 0]]]],
    ['a negative field', [[[0, 0, -1, 0]]]],
    ['a field that is no integer', [[[0.5]]]],
    ['a field past 2^31 - 1', [[[0x80000000]]]],
    ['a field that is a string', [[['0']]]],
    ['a source index past the sources', [[[0, 1, 0, 0]]]],
    ['a name index past the names', [[[0, 0, 0, 0, 2]]]],
  ];
  for (const [name, lines] of cases)
    assert.equal(encodeDecoded(lines, ['a.js'], ['n', 'm']), null, name);
  assert.equal(encodeDecoded([[[0]]], undefined, []), null, 'no sources list');
});

test('decoded maps at the root and from the loader give the peer results, with faults named as before', () => {
  const decoded = (sources, lines, extra) => ({
    version: 3,
    sources,
    names: ['n'],
    mappings: lines,
    ...extra,
  });
  // prettier-ignore
  remapBoth({
    input: decoded(['a.js', 'b.js'], [[[0, 0, 0, 0, 0], [5, 1, 2, 3]], [], [[2], [7, 0, 1, 0], [4, 1, 0, 9]]]),
    files: {
      'a.js': decoded(['a.ts'], [[[0, 0, 0, 0]], [[0, 0, 1, 1, 0], [3, 0, 2, 0]]], { sourcesContent: ['// a'] }),
      'b.js': decoded(['b.ts'], [[[9, 0, 0, 9], [0, 0, 0, 0]], [], [[0, 0, 4, 0]]]),
    },
  });
  const { remapping } = require('../helpers/remapping_peer');
  assert.throws(() => remapping(decoded(['a.js'], [[[0, 0]]]), () => null), {
    message: 'the input map: mappings: a decoded segment has neither 1, 4 nor 5 fields',
  });
});
