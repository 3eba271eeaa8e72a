'use strict';
// The remapping entry gives what @jridgewell/remapping gives, key for key, over a table of tree
// shapes, and makes the same loader calls in the same order.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const { encode } = require('@jridgewell/sourcemap-codec');
const { remapBoth, remapping } = require('../helpers/remapping_peer');

/** A map object from decoded lines; `extra` adds or overrides keys. */
function map(sources, lines, extra = {}) {
  return { version: 3, sources, names: [], mappings: encode(lines), ...extra };
}

// Three TypeScript files compiled one by one, bundled, then minified.
// prettier-ignore
const tsFiles = {
  'src/a.js': map(['a.ts'], [[[0, 0, 0, 0]], [[0, 0, 1, 2], [4, 0, 1, 6, 0]]], {
    names: ['alpha'],
    sourcesContent: ['// a.ts'],
  }),
  'src/b.js': map(['b.ts'], [[[0, 0, 0, 0], [7, 0, 0, 9]], [[2, 0, 3, 0]]], { sourcesContent: ['// b.ts'] }),
  'src/c.js': map(['c.ts'], [[[0, 0, 4, 4, 0]]], { names: ['gamma'], sourcesContent: ['// c.ts'] }),
};
// prettier-ignore
const bundle = map(
  ['a.js', 'b.js', 'c.js'],
  [[[0, 0, 0, 0], [10, 0, 1, 4]], [[0, 1, 0, 0], [3, 1, 0, 8], [9, 1, 1, 2]], [], [[0, 2, 0, 0]]],
  { file: 'bundle.js', sourceRoot: 'src' },
);
// prettier-ignore
const minified = map(
  ['bundle.js'],
  [[[0, 0, 0, 0, 0], [5, 0, 0, 12], [9, 0, 1, 0], [14, 0, 1, 5, 1], [20, 0, 1, 9], [24, 0, 3, 0], [30]]],
  { file: 'bundle.min.js', names: ['m', 'beta'] },
);
const bundleFiles = { 'bundle.js': bundle, ...tsFiles };

// prettier-ignore
const cases = [
  {
    name: 'one source with its own map',
    input: map(['a.js'], [[[0, 0, 0, 0], [3, 0, 1, 4]]], { file: 'a.min.js' }),
    files: { 'a.js': tsFiles['src/a.js'] },
  },
  { name: 'many sources, each with its own map, under a minifier', input: minified, files: bundleFiles },
  { name: 'the same tree as JSON texts', input: JSON.stringify(minified), files: Object.fromEntries(Object.entries(bundleFiles).map(([k, v]) => [k, JSON.stringify(v)])) },
  {
    name: 'sources shared by several maps, with different contents',
    input: map(['x.js', 'y.js'], [[[0, 0, 0, 0], [4, 1, 0, 0], [8, 0, 0, 3]]]),
    files: {
      'x.js': map(['shared.ts', 'x.ts'], [[[0, 0, 0, 0], [3, 1, 0, 0]]], { sourcesContent: ['one', 'x'] }),
      'y.js': map(['shared.ts'], [[[0, 0, 2, 0]]], { sourcesContent: ['two'] }),
    },
  },
  {
    name: 'sourceRoot as a folder, an absolute folder and a URL',
    input: map(['p.js', 'q.js', 'r.js'], [[[0, 0, 0, 0], [2, 1, 0, 0], [4, 2, 0, 0]]], { sourceRoot: 'lib/' }),
    files: {
      'lib/p.js': map(['p.ts'], [[[0, 0, 0, 0]]], { sourceRoot: '/abs/root' }),
      'lib/q.js': map(['q.ts', '../up.ts'], [[[0, 1, 0, 0]]], { sourceRoot: 'https://example.com/pkg/' }),
      'lib/r.js': map(['r.ts'], [[[0, 0, 0, 0]]], { sourceRoot: '' }),
    },
  },
  {
    name: 'relative, absolute, URL and odd paths resolved against the map location',
    input: map(
      ['../lib/x.js', '/abs/y.js', './z.js', 'webpack://pkg/./w.js', null, '', 'dir/../v.js'],
      [[[0, 0, 0, 0], [1, 1, 0, 0], [2, 2, 0, 0], [3, 3, 0, 0], [4, 4, 0, 0], [5, 5, 0, 0], [6, 6, 0, 0]]],
    ),
    files: {
      '../lib/x.js': map(['./x.ts', '../../top.ts'], [[[0, 1, 0, 0]]]),
      '/abs/y.js': map(['y.ts'], [[[0, 0, 0, 0]]]),
      'v.js': map(['file:///C:/w/v.ts'], [[[0, 0, 0, 0]]]),
    },
  },
  {
    name: 'ignoreList and x_google_ignoreList carried through',
    input: map(['a.js', 'b.js', 'c.js'], [[[0, 0, 0, 0], [2, 1, 0, 0], [4, 2, 0, 0]]], { ignoreList: [2] }),
    files: {
      'a.js': map(['vendor.ts', 'a.ts'], [[[0, 0, 0, 0], [1, 1, 0, 0]]], { ignoreList: [0] }),
      'b.js': map(['lib.ts'], [[[0, 0, 0, 0]]], { x_google_ignoreList: [0] }),
    },
  },
  {
    name: 'the loader sets source, content and ignore',
    input: minified,
    files: bundleFiles,
    onCall(file, ctx) {
      if (file === 'src/a.ts') {
        ctx.source = 'renamed/a.ts';
        ctx.content = 'new a';
      }
      if (file === 'src/b.ts') ctx.content = null;
      if (file === 'src/c.ts') ctx.ignore = true;
      if (file === 'bundle.js') ctx.source = 'elsewhere/bundle.js';
      return undefined;
    },
  },
  {
    name: 'the loader renames a source to empty and ignores it',
    input: map(['a.js', 'b.js'], [[[0, 0, 0, 0], [3, 1, 0, 0]]]),
    onCall(file, ctx) {
      if (file === 'a.js') {
        ctx.source = '';
        ctx.ignore = true;
      }
      return null;
    },
  },
  { name: 'excludeContent as a boolean', input: minified, files: bundleFiles, options: true },
  { name: 'excludeContent in options', input: minified, files: bundleFiles, options: { excludeContent: true } },
  { name: 'decodedMappings', input: minified, files: bundleFiles, options: { decodedMappings: true } },
  {
    name: 'names only in the upper map, in both, and an empty name below',
    input: map(['a.js'], [[[0, 0, 0, 0, 0], [4, 0, 0, 4, 1], [8, 0, 0, 8, 0]]], { names: ['up', 'upper2'] }),
    files: { 'a.js': map(['a.ts'], [[[0, 0, 0, 0], [4, 0, 1, 0, 0], [8, 0, 2, 0, 1]]], { names: ['deep', ''] }) },
  },
  {
    name: 'lookups before the first segment, after the last, past the last line, at equal columns',
    input: map(['a.js'], [[[0, 0, 0, 1], [2, 0, 0, 50], [4, 0, 9, 0], [6, 0, 1, 3], [8, 0, 1, 5]]]),
    files: { 'a.js': map(['a.ts'], [[[5, 0, 0, 0], [9, 0, 0, 9]], [[3, 0, 7, 7], [3, 0, 8, 8], [5, 0, 9, 9]]]) },
  },
  {
    name: 'empty lines and generated-only segments above and below',
    input: map(['a.js'], [[], [[0], [1, 0, 0, 0], [3], [4], [6, 0, 1, 0]], [], [[0, 0, 2, 0], [2, 0, 2, 0]], []]),
    files: { 'a.js': map(['a.ts'], [[[0, 0, 0, 0]], [[0]], [[0, 0, 5, 0], [1]]]) },
  },
  {
    name: 'unsorted segments and decoded mappings as input',
    input: { version: 3, sources: ['a.js'], names: ['n'], mappings: [[[6, 0, 0, 6], [0, 0, 0, 0, 0], [3, 0, 0, 3]]] },
    files: {
      'a.js': { version: 3, sources: ['a.ts'], names: [], mappings: [[[4, 0, 1, 0], [0, 0, 0, 0], [4, 0, 2, 0]]] },
    },
  },
  {
    name: 'an array of transformation maps over a tree',
    input: [
      map(['b.js'], [[[0, 0, 0, 0], [3, 0, 0, 4]]], { file: 'c.js' }),
      map(['a.js'], [[[0, 0, 0, 2], [4, 0, 0, 0]]]),
      bundle,
    ],
    files: tsFiles,
  },
  {
    name: 'a transformation map without sources still leads to the next map',
    input: [map([], [[[0, 0, 0, 0], [2]]]), map(['a.ts'], [[[0, 0, 3, 3]]])],
  },
  {
    name: 'a file that is missing, empty or not a string',
    input: map(['a.js'], [[[0, 0, 0, 0]]], { file: '' }),
    files: { 'a.js': map(['a.ts'], [[[0, 0, 0, 0]]], { file: 'a.js' }) },
  },
  {
    name: 'maps whose names and contents hold nulls and escapes',
    input: JSON.stringify(map(['a.js'], [[[0, 0, 0, 0, 0], [2, 0, 0, 2, 1]]], { names: [null, 'é\u2028"x"'] })),
    files: { 'a.js': map(['a\\b.ts', 'ü.ts'], [[[0, 1, 0, 0], [2, 0, 0, 0]]], { sourcesContent: [null, 'line\n"q"\u{1F600}'] }) },
  },
  {
    // Two sources that differ only after a U+0000 stay two, in the map read and as the loader
    // renames them, and contents keep what follows one.
    name: 'sources, names and contents that hold U+0000, from the map and from the loader',
    input: map(['a\0x.js', 'a\0y.js', 'b.js'], [[[0, 0, 0, 0, 0], [2, 1, 0, 0], [4, 2, 0, 0]]], {
      names: ['n\0m'],
      sourcesContent: ['one\0two', null, null],
    }),
    onCall(file, ctx) {
      if (file === 'b.js') {
        ctx.source = 'b\0renamed.js';
        ctx.content = 'k\0k';
      }
      return null;
    },
  },
  // From 64 names on, a result's names cross joined into one text when all are ASCII.
  ...[['ASCII', (i) => `name${i}`], ['not all ASCII', (i) => (i === 70 ? 'nämeЖ' : `name${i}`)]].map(
    ([kind, nameOf]) => ({
      name: `a result of a hundred names, ${kind}`,
      input: map(['a.js'], [Array.from({ length: 100 }, (_, i) => [i * 2, 0, 0, i, 99 - i])], {
        names: Array.from({ length: 100 }, (_, i) => nameOf(i)),
      }),
    }),
  ),
];

for (const c of cases) test(c.name, () => remapBoth(c));

test('index maps with sections, at the root and below, flattened', () => {
  const section = (line, column, m) => ({ offset: { line, column }, map: m });
  // prettier-ignore
  const indexMap = {
    version: 3,
    file: 'all.js',
    sections: [
      section(0, 0, map(['a.js'], [[[0, 0, 0, 0], [10, 0, 0, 5], [30, 0, 1, 0]], [[0, 0, 2, 0]]], { sourceRoot: 'one' })),
      section(0, 20, map(['b2.js', 'x.ts'], [[[0, 0, 0, 0], [3, 1, 0, 0]], [[1, 1, 1, 1]]], { ignoreList: [1] })),
      section(3, 0, {
        version: 3,
        sections: [section(0, 2, map(['c.ts'], [[[0, 0, 0, 0, 0]]], { names: ['c'], sourcesContent: ['c!'] }))],
      }),
    ],
  };
  // prettier-ignore
  const files = {
    'one/a.js': map(['a.ts'], [[[0, 0, 0, 0], [5, 0, 0, 7]], [[0, 0, 4, 4]]]),
    'b2.js': map(['b2.ts'], [[[0, 0, 0, 0]], [[0, 0, 1, 0]]]),
    'b.js': JSON.stringify(indexMap),
  };
  remapBoth({ input: indexMap, files });
  // prettier-ignore
  remapBoth({ input: map(['b.js'], [[[0, 0, 0, 0], [2, 0, 0, 23], [4, 0, 3, 2]]]), files });
});

test('index maps whose sections lie far apart or go back, flattened', () => {
  const section = (line, column, m) => ({ offset: { line, column }, map: m });
  const leaf = (name, lines) => map([name], lines);
  const layouts = [
    [0, 100, 100_000],
    [70, 5000],
    // The third section ends before it starts, so the fourth goes back between the first two.
    [0, 1000, 2000, 500],
    [3, 3, 200_000, 200_001],
  ];
  for (const offsets of layouts) {
    // prettier-ignore
    const indexMap = {
      version: 3,
      sections: offsets.map((line, i) =>
        section(line, i, leaf(`s${i}.js`, [[[0, 0, 0, 0], [4, 0, 0, 4]], [], [[1, 0, 2, 0]]])),
      ),
    };
    const files = {
      's1.js': leaf('s1.ts', [[[0, 0, 7, 0]], [], [[0, 0, 9, 9]]]),
      'x.js': indexMap,
    };
    for (const options of [undefined, { decodedMappings: true }]) {
      remapBoth({ input: indexMap, files, options });
      // prettier-ignore
      remapBoth({ input: map(['x.js'], [[[0, 0, 0, 0]], [[0, 0, 2, 1]], [[0, 0, 1000, 0], [1, 0, 200_000, 4]]]), files, options });
    }
  }
  // Nested, the inner offsets far from the outer ones.
  const nested = {
    version: 3,
    sections: [
      section(10, 0, {
        version: 3,
        sections: [
          section(0, 0, leaf('a.js', [[[0, 0, 0, 0]]])),
          section(90_000, 2, leaf('b.js', [[[0, 0, 1, 1]]])),
        ],
      }),
      section(300_000, 0, leaf('c.js', [[[0, 0, 3, 3]]])),
    ],
  };
  remapBoth({ input: nested });
});

test('toString follows every change made to the result, as JSON.stringify does', () => {
  const changes = [
    (map) => {
      map.sources[0] = 'renamed.ts';
    },
    (map) => {
      map.names.push('extra');
    },
    (map) => {
      map.sourcesContent = null;
    },
    (map) => {
      map.mappings = 'AAAA';
    },
    (map) => {
      map.sourceRoot = 'root';
    },
    (map) => {
      delete map.file;
    },
    (map) => {
      map.extra = 1;
    },
    (map) => {
      map.ignoreList.push(0);
    },
  ];
  for (const change of changes) {
    const { ours } = remapBoth({ input: minified, files: bundleFiles });
    const copy = structuredClone({ ...ours });
    assert.equal(ours.toString(), JSON.stringify(copy));
    change(ours);
    change(copy);
    assert.equal(ours.toString(), JSON.stringify(copy), change.toString());
  }
});

test('a root of tens of thousands of segments, traced in pieces; a bad map below still fails by name', () => {
  const rootLine = [];
  for (let i = 0; i < 30000; i++)
    rootLine.push(i % 7 === 0 ? [i * 2] : [i * 2, i % 2, i % 50, (i * 3) % 40, i % 3]);
  const childLines = Array.from({ length: 50 }, (_, l) =>
    Array.from({ length: 20 }, (_, c) => [c * 2, 0, l, c, (l + c) % 2]),
  );
  const input = map(['a.js', 'b.js'], [rootLine, rootLine.slice(0, 9000)], {
    names: ['x', 'y', 'z'],
  });
  const child = map(['a.ts'], childLines, { names: ['p', 'q'] });
  remapBoth({ input, files: { 'a.js': child, 'b.js': child } });
  const broken = map(['a.ts'], childLines.slice(0, 10), { names: ['p', 'q'] });
  broken.mappings += ';AAAAE';
  assert.throws(
    () => remapping(input, (file) => (file === 'b.js' ? broken : file === 'a.js' ? child : null)),
    {
      message:
        /^the map loaded for "b\.js" \(a source of the input map\): mappings: a segment names an index past the end of names/,
    },
  );
});

test('maps whose mappings texts are long enough to be decoded in pieces on the pool', () => {
  // 60k to 80k segments over thousands of lines per map, 300 to 400 KB of text each: beyond the
  // 256 KiB from which a text is cut into pieces, with lines that step back in column.
  const lines = (count, sources, names) =>
    Array.from({ length: count }, (_, l) =>
      Array.from({ length: 20 }, (_, c) => {
        const column = c % 9 === 8 ? c * 3 - 5 : c * 3;
        if ((l + c) % 11 === 0) return [column];
        const segment = [column, (l + c) % sources, (l * 7 + c) % 3000, (c * 13) % 90];
        return (l + c) % 3 === 0 ? [...segment, (l + c) % names] : segment;
      }),
    );
  const names = Array.from({ length: 40 }, (_, i) => `n${i}`);
  const input = map(['a.js', 'b.js'], lines(3000, 2, 40), { names });
  const child = map(['a.ts'], lines(4000, 1, 40), { names, sourcesContent: ['é'] });
  assert.ok(input.mappings.length > 256 << 10 && child.mappings.length > 256 << 10);
  remapBoth({ input, files: { 'a.js': child, 'b.js': JSON.stringify(child) } });
});

test('a long mappings string and JSON text outlive the result they came from', () => {
  // Both are long enough to be handed to V8 where they lie; the child keeps only the strings,
  // lets the result and its native texts be collected, and reads the strings afterwards.
  const script = `
    const remapping = require(${JSON.stringify(require.resolve('../helpers/remapping'))}).remapping;
    const peer = require('@jridgewell/remapping');
    const lines = Array.from({ length: 3000 }, (_, l) => Array.from({ length: 12 }, (_, c) => [c * 4, 0, l, c]));
    const input = { version: 3, sources: ['a.js'], names: [], mappings: require('@jridgewell/sourcemap-codec').encode(lines), sourcesContent: ['é'.repeat(70000)] };
    let result = remapping(input, () => null);
    const kept = { mappings: result.mappings, json: result.toString() };
    result = null;
    (async () => {
      for (let i = 0; i < 4; i++) { gc(); await new Promise(setImmediate); }
      const expected = peer(input, () => null);
      process.stdout.write(JSON.stringify({ mappings: kept.mappings === expected.mappings, json: kept.json === expected.toString() }));
    })();`;
  const child = spawnSync(process.execPath, ['--expose-gc', '-e', script], {
    encoding: 'utf8',
    cwd: __dirname,
  });
  assert.equal(child.status, 0, child.stderr);
  assert.deepEqual(JSON.parse(child.stdout), { mappings: true, json: true });
});

test('the JSON text is the peer’s for small and large results, before and after a change', () => {
  // A large result's text is written natively while the result is unchanged (one of more than
  // 1 MiB in pieces on the pool); a small one's, and any changed one's, with JSON.stringify.
  const escaped = 'q"b\\s\n\t\u0001\u001f é€😀 '.repeat(80000);
  for (const content of ['// small', 'é'.repeat(70000), escaped]) {
    const { ours, theirs } = remapBoth({
      input: map(
        ['a.js', 'b.js'],
        [
          [[0, 0, 0, 0, 0]],
          [
            [2, 0, 1, 0],
            [4, 1, 0, 0],
          ],
        ],
        {
          file: 'out "x".js',
          names: ['n\u0007'],
          sourcesContent: [content, null],
          ignoreList: [1],
        },
      ),
    });
    ours.sources[0] = 'changed.js';
    theirs.sources[0] = 'changed.js';
    assert.equal(ours.toString(), theirs.toString(), `${content.length} characters`);
  }
});
