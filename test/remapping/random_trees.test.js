'use strict';
// Seeded random trees of maps, composed by this package's remapping entry and by
// @jridgewell/remapping: the loader calls and the results must agree for every tree. A failing
// seed is printed so that it can be replayed alone (ZV_REMAP_SEED=n).
const { test } = require('node:test');
const { encode } = require('@jridgewell/sourcemap-codec');
const { remapBoth } = require('../helpers/remapping_peer');

/** A small deterministic generator seeded by a text. */
function generatorFor(text) {
  let state = 2166136261;
  for (let i = 0; i < text.length; i++) state = Math.imul(state ^ text.charCodeAt(i), 16777619);
  return (below) => {
    state ^= state << 13;
    state ^= state >>> 17;
    state ^= state << 5;
    return (state >>> 0) % below;
  };
}

const SOURCE_POOL = [
  'shared.ts',
  '../lib/util.js',
  './dir/x.js',
  '/abs/y.js',
  'webpack://app/z.js',
  '',
  null,
];
const NAME_POOL = ['a', 'b', 'longName', '', 'é'];
const ROOTS = [undefined, '', 'src', 'https://cdn.example/pkg/', '/root/'];

function randomLines(rand, sourceCount, nameCount) {
  const lines = [];
  const lineCount = rand(6);
  for (let l = 0; l < lineCount; l++) {
    const segments = [];
    let column = rand(3);
    const count = rand(7);
    for (let s = 0; s < count; s++) {
      // Mostly rising columns, with repeats and the odd step back.
      const step = rand(10);
      column = step === 0 ? Math.max(0, column - 2) : column + (step < 3 ? 0 : rand(6));
      const kind = rand(10);
      if (kind === 0 || sourceCount === 0) segments.push([column]);
      else if (kind < 7 || nameCount === 0)
        segments.push([column, rand(sourceCount), rand(5), rand(12)]);
      else segments.push([column, rand(sourceCount), rand(5), rand(12), rand(nameCount)]);
    }
    lines.push(segments);
  }
  return lines;
}

function randomMap(rand, label, forceOneSource) {
  const sourceCount = forceOneSource ? 1 : 1 + rand(4);
  const sources = [];
  for (let i = 0; i < sourceCount; i++) {
    sources.push(rand(3) === 0 ? SOURCE_POOL[rand(SOURCE_POOL.length)] : `${label}_${i}.js`);
  }
  const names = NAME_POOL.slice(0, rand(NAME_POOL.length + 1));
  const map = { version: 3, file: rand(2) ? `${label}.out.js` : undefined, sources, names };
  const lines = randomLines(rand, sourceCount, names.length);
  map.mappings = rand(4) === 0 ? lines : encode(lines);
  const root = ROOTS[rand(ROOTS.length)];
  if (root !== undefined) map.sourceRoot = root;
  if (rand(2))
    map.sourcesContent = sources.map((s, i) => (rand(4) === 0 ? null : `content of ${label} ${i}`));
  if (rand(3) === 0)
    map[rand(2) ? 'ignoreList' : 'x_google_ignoreList'] = [
      rand(sourceCount),
      rand(sourceCount + 1),
    ];
  return rand(3) === 0 ? JSON.stringify(map) : map;
}

/** What the loader does for `file` at `depth`, the same for both implementations. */
function loaderBehaviour(seed) {
  return (file, ctx) => {
    const rand = generatorFor(`${seed}:${file}:${ctx.depth}:${ctx.importer}`);
    const choice = rand(10);
    if (choice === 0) ctx.content = rand(2) ? null : `loader content for ${file}`;
    if (choice === 1) ctx.ignore = rand(2) === 0;
    if (choice === 2) ctx.source = rand(3) ? `moved/${file}` : '';
    if (ctx.depth < 4 && rand(3) !== 0) return randomMap(rand, `m${rand(1000)}`, false);
    return null;
  };
}

const SEEDS = process.env.ZV_REMAP_SEED
  ? [Number(process.env.ZV_REMAP_SEED)]
  : Array.from({ length: 400 }, (_, i) => i + 1);

test('random trees agree with @jridgewell/remapping', () => {
  for (const seed of SEEDS) {
    const rand = generatorFor(`tree ${seed}`);
    const chain = rand(4) === 0 ? 1 + rand(3) : 0;
    const input = chain
      ? Array.from({ length: chain + 1 }, (_, i) => randomMap(rand, `t${i}`, i < chain))
      : randomMap(rand, 'root', false);
    const options = [undefined, true, { excludeContent: rand(2) === 0, decodedMappings: true }][
      rand(3)
    ];
    try {
      remapBoth({ input, onCall: loaderBehaviour(seed), options });
    } catch (error) {
      error.message = `seed ${seed}: ${error.message}`;
      throw error;
    }
  }
});
