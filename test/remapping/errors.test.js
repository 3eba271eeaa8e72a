'use strict';
// Bad maps fail with an Error that names the map (its index, or the source that led to it) and
// says what is wrong; none of them brings the process down.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { remapping, native } = require('../helpers/remapping');

const good = { version: 3, sources: ['a.js'], names: [], mappings: 'AAAA' };
const loaderGiving = (map) => (file) => (file === 'a.js' ? map : null);

const cases = [
  ['a number as the map', 5, null, /^the input map: not a source map/],
  ['null as the map', null, null, /^the input map: not a source map/],
  ['text that is not JSON', '{"mappings": ', null, /^the input map: not valid JSON/],
  // JSON has no byte order mark; the JSON reader would skip one.
  [
    'text after a byte order mark',
    '\ufeff{"version":3,"mappings":"AAAA","sources":["a.js"]}',
    null,
    /^the input map: not valid JSON/,
  ],
  // A U+0000 is text like any other: the JSON reader sees it, and what follows it.
  [
    'text with a U+0000 after the map',
    '{"version":3,"mappings":"AAAA","sources":["a.js"]}\0',
    null,
    /^the input map: not valid JSON/,
  ],
  [
    'a long one-byte text with a U+0000 after the map',
    `{"version":3,"mappings":"AAAA","sources":["a.js"],"x":"${'é'.repeat(9000)}"}\0`,
    null,
    /^the input map: not valid JSON/,
  ],
  // An object's contents and mappings are read beside its JSON text unless JSON could not hold
  // them as they are: a lone surrogate is refused as the JSON reader refuses it.
  [
    'a content with a lone surrogate',
    { mappings: 'AAAA', sources: ['a.js'], sourcesContent: ['x\ud800'] },
    null,
    /^the input map: not valid JSON/,
  ],
  [
    'mappings with a lone surrogate',
    { mappings: 'AAAA\ud800', sources: ['a.js'] },
    null,
    /^the input map: not valid JSON/,
  ],
  ['a JSON array', '[1]', null, /^the input map: not a JSON object/],
  [
    'no mappings',
    { sources: [] },
    null,
    /^the input map: neither a mappings string or array nor sections/,
  ],
  ['no sources', { mappings: '' }, null, /^the input map: no sources array/],
  [
    'a source that is a number',
    { mappings: '', sources: [1] },
    null,
    /^the input map: sources\[0\] is not a string/,
  ],
  [
    'a bad base64 digit',
    { mappings: 'AA!A', sources: ['a.js'] },
    null,
    /^the input map: mappings: a character that is no base64 digit/,
  ],
  [
    'a source index past the sources',
    { mappings: 'ACAA', sources: ['a.js'] },
    null,
    /^the input map: mappings: a segment names an index past the end of sources/,
  ],
  [
    'a name index past the names',
    { mappings: 'AAAAA', sources: ['a.js'], names: [] },
    null,
    /past the end of names/,
  ],
  [
    'a decoded segment of two fields',
    { mappings: [[[0, 0]]], sources: ['a.js'] },
    null,
    /a decoded segment has neither 1, 4 nor 5 fields/,
  ],
  [
    'a bad map from the loader',
    good,
    loaderGiving('{"mappings":"A"}'),
    /^the map loaded for "a\.js" \(a source of the input map\): no sources array/,
  ],
  [
    'a truncated segment two levels down',
    good,
    (file) =>
      ({
        'a.js': { mappings: 'AAAA', sources: ['b.js'] },
        'b.js': { mappings: 'AAA', sources: ['c'] },
      })[file] ?? null,
    /^the map loaded for "b\.js" \(a source of "a\.js"\): mappings: the text ends inside a segment/,
  ],
  [
    'a loader giving a number',
    good,
    loaderGiving(42),
    /^the map loaded for "a\.js" \(a source of the input map\): not a source map/,
  ],
  [
    'an index map with a url section',
    { sections: [{ offset: { line: 0, column: 0 }, url: 'x.map' }] },
    null,
    /sections\[0\] has no embedded map object/,
  ],
  [
    'an index map with a bad offset',
    { sections: [{ offset: { line: -1, column: 0 }, map: good }] },
    null,
    /sections\[0\]\.offset needs a line and a column/,
  ],
];

for (const [name, input, loader, message] of cases) {
  test(`${name} is refused with a message that names the map`, () => {
    assert.throws(
      () => remapping(input, loader ?? (() => null)),
      (error) => {
        assert.ok(error instanceof Error);
        assert.match(error.message, message);
        return true;
      },
    );
  });
}

// A map object is read with the trace when its read cannot fail; one that the reader refuses is
// refused when it is met, before the loader is asked for any of its sources.
test('a map that the reader refuses is refused before the loader sees its sources', () => {
  const refusedMaps = [
    ['a name with a lone surrogate', { mappings: 'AAAA', sources: ['a.js'], names: ['n\ud800'] }],
    [
      'a sourceRoot with a lone surrogate',
      { mappings: 'AAAA', sourceRoot: 'r\udc00', sources: ['a.js'] },
    ],
    ['a source that is a number', { mappings: 'AAAA', sources: ['a.js', 1] }],
    ['a source with a lone surrogate', { mappings: 'AAAA', sources: ['a.js', 'b\ud800'] }],
  ];
  for (const [what, map] of refusedMaps) {
    const asked = [];
    const loader = (file) => {
      asked.push(file);
      return null;
    };
    assert.throws(() => remapping(map, loader), { message: /^the input map: / }, what);
    assert.deepEqual(asked, [], what);
  }
});

test('a long mappings text, decoded in pieces, fails with its first fault in text order', () => {
  // Some 600 KB of mappings: the faults are planted near the start, in the middle and at the end,
  // and where two are planted, the earlier one is the one reported.
  const line = 'AAAA,CAAC,EAAE,GAAG,IAAI,KAAK,MAAM,OAAO';
  const text = (faults) => {
    const lines = Array.from({ length: 15000 }, () => line);
    for (const [at, fault] of faults) lines[at] = `${line},${fault}`;
    return lines.join(';');
  };
  const faults = {
    digit: ['AA!A', /a character that is no base64 digit or separator/],
    name: ['AAAAC', /a segment names an index past the end of names/],
    source: ['ACAA', /a segment names an index past the end of sources/],
    negative: ['7BAAA', /a running value drops below 0/],
  };
  // prettier-ignore
  const cases = [
    [[[3, 'digit']], 'digit'],
    [[[7500, 'name']], 'name'],
    [[[14999, 'source']], 'source'],
    [[[200, 'negative'], [9000, 'digit']], 'negative'],
    [[[12000, 'digit'], [9000, 'name']], 'name'],
  ];
  for (const [planted, first] of cases) {
    const mappings = text(planted.map(([at, kind]) => [at, faults[kind][0]]));
    const input = { version: 3, sources: ['a.js'], names: ['x'], mappings };
    assert.throws(
      () => remapping(input, () => null),
      { message: faults[first][1] },
      JSON.stringify(planted),
    );
  }
  // The same text without a fault reads.
  assert.equal(
    remapping({ version: 3, sources: ['a.js'], names: ['x'], mappings: text([]) }, () => null)
      .sources.length,
    1,
  );
});

test('an array input names the transformation map that has several sources', () => {
  const two = { mappings: '', sources: ['a.js', 'b.js'] };
  assert.throws(() => remapping([good, two, good], () => null), {
    message:
      'Transformation map 1 must have exactly one source file.\nDid you specify these with the most recent transformation maps first?',
  });
  assert.throws(() => remapping([good, '{'], () => null), {
    message: /^input map 1: not valid JSON/,
  });
});

test('what the loader throws reaches the caller unchanged', () => {
  const thrown = new TypeError('loader broke');
  assert.throws(
    () =>
      remapping(good, () => {
        throw thrown;
      }),
    (error) => error === thrown,
  );
});

test('the native functions refuse values that are not theirs without crashing', () => {
  const fresh = () => native.read(JSON.stringify(good))[0];
  const bad = [
    [() => [{}], [[]], /not a document made by read/],
    [() => [fresh()], [[7]], /not below it in the tree/],
    [() => [fresh()], [[0]], /not below it in the tree/],
    [() => [fresh()], [[[5, null, undefined]]], /a leaf's source is not a string/],
    [() => [fresh(), fresh()], [[]], /one children list per document/],
    [() => [], [], /holds no map/],
    [() => 'x', [], /not an array/],
  ];
  for (const [documents, children, message] of bad) {
    assert.throws(() => native.trace(documents(), children, false, false), { message });
  }
  assert.throws(() => native.read(5), /not a string/);
  // A document is traced once; its memory goes back then.
  const document = fresh();
  native.trace([document], [[['a.js', undefined, undefined]]], false, false);
  assert.throws(() => native.trace([document], [[['a.js', undefined, undefined]]], false, false), {
    message: /traced before/,
  });
});
