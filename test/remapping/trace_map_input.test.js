'use strict';
// A TraceMap of @jridgewell/trace-mapping is taken as the input, in an array of inputs and as a
// loader's answer, with the peer's results: its sources as it resolved them when it was made,
// its mappings whichever form it holds.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { encode } = require('@jridgewell/sourcemap-codec');
const {
  TraceMap,
  FlattenMap,
  decodedMappings,
  encodedMappings,
} = require('@jridgewell/trace-mapping');
const { remapBoth, remapping } = require('../helpers/remapping_peer');

function map(sources, lines, extra = {}) {
  return { version: 3, sources, names: [], mappings: encode(lines), ...extra };
}

// prettier-ignore
const compiled = {
  'src/a.js': map(['a.ts'], [[[0, 0, 0, 0]], [[0, 0, 1, 2, 0], [4, 0, 1, 6]]], { names: ['alpha'], sourcesContent: ['// a'] }),
  'src/b.js': map(['b.ts', 'vendor.ts'], [[[0, 0, 0, 0], [7, 1, 0, 9]]], { x_google_ignoreList: [1] }),
};
// prettier-ignore
const bundle = map(['a.js', 'b.js'], [[[0, 0, 0, 0], [10, 0, 1, 4]], [[0, 1, 0, 0], [3, 1, 0, 7]]], {
  file: 'bundle.js',
  sourceRoot: 'src',
});
// prettier-ignore
const minified = map(['bundle.js'], [[[0, 0, 0, 0], [5, 0, 0, 10], [9, 0, 1, 0], [14, 0, 1, 3]]], { file: 'bundle.min.js' });

// Each side gets TraceMaps of its own: the peer's trace fills a TraceMap's decoded form.
const forms = {
  'made from the text': (m, url) => new TraceMap(JSON.stringify(m), url),
  'made from the object': (m, url) => new TraceMap(structuredClone(m), url),
  'with both forms filled': (m, url) => {
    const traced = new TraceMap(structuredClone(m), url);
    decodedMappings(traced);
    return traced;
  },
  'made from decoded, unsorted mappings': (m, url) => {
    const lines = decodedMappings(new TraceMap(m)).map((line) => [...line].reverse());
    return new TraceMap({ ...structuredClone(m), mappings: lines }, url);
  },
  'flattened from sections': (m, url) =>
    new FlattenMap(
      { version: 3, sections: [{ offset: { line: 0, column: 0 }, map: structuredClone(m) }] },
      url,
    ),
};

for (const [form, make] of Object.entries(forms)) {
  test(`TraceMaps ${form}: as the input and as the loader's answers`, () => {
    // Made at another location than the loader's file: their sources stay as they resolved them.
    const log = [];
    const onCall = (file) => {
      log.push(file);
      if (file === 'dist/bundle.js') return make(bundle, 'bundle.js');
      if (compiled[file] !== undefined) return make(compiled[file], `elsewhere/${file}`);
      return null;
    };
    remapBoth({ input: make(minified, 'dist/bundle.min.js.map'), onCall });
    remapBoth({
      input: make(minified, 'dist/bundle.min.js.map'),
      onCall,
      options: { decodedMappings: true },
    });
    assert.deepEqual(log.slice(0, 6), [
      'dist/bundle.js',
      'src/a.js',
      'elsewhere/src/a.ts',
      'src/b.js',
      'elsewhere/src/b.ts',
      'elsewhere/src/vendor.ts',
    ]);
  });
}

test('TraceMaps in an array of transformation maps, beside texts and objects', () => {
  // prettier-ignore
  const input = () => [
    new TraceMap(map(['b.js'], [[[0, 0, 0, 0], [3, 0, 0, 4]]], { file: 'c.js' }), 'out/c.js.map'),
    JSON.stringify(map(['a.js'], [[[0, 0, 0, 2], [4, 0, 0, 0]]])),
    new TraceMap(JSON.stringify(bundle), 'lib/bundle.js.map'),
  ];
  const files = { 'lib/src/a.js': compiled['src/a.js'] };
  // remapBoth clones its input, which would turn the TraceMaps into plain objects.
  const ours = remapping(input(), (file) => files[file] ?? null);
  const theirs = require('@jridgewell/remapping')(input(), (file) => files[file] ?? null);
  assert.deepStrictEqual({ ...ours }, { ...theirs });
  assert.equal(ours.toString(), theirs.toString());
});

test('a TraceMap is read without changing it', () => {
  const traced = new TraceMap(JSON.stringify(bundle), 'x/bundle.js.map');
  const before = { ...traced };
  remapping(traced, () => null);
  assert.deepStrictEqual({ ...traced }, before);
  assert.equal(encodedMappings(traced), bundle.mappings);
});

test('an object that looks like a TraceMap but holds no mappings is refused, naming the map', () => {
  const fake = {
    _decodedMemo: {},
    version: 3,
    names: [],
    sources: ['a.js'],
    resolvedSources: ['a.js'],
  };
  assert.throws(() => remapping(fake, () => null), {
    message: 'the input map: not a source map: a TraceMap without resolvedSources or mappings',
  });
  assert.throws(() => remapping(map(['a.js'], [[[0, 0, 0, 0]]]), () => fake), {
    message:
      /^the map loaded for "a\.js" \(a source of the input map\): not a source map: a TraceMap/,
  });
});
