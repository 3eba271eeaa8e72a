'use strict';
// The loader walk is bounded: a loader that gives a source the map it gave that source higher
// up on the same path would repeat forever, and is refused with the chain of importers; a tree
// deeper than MAX_DEPTH maps is refused too. Everything short of that is walked as
// @jridgewell/remapping walks it, however deep and whatever names repeat.
const assert = require('node:assert/strict');
const { test } = require('node:test');
const { remapping } = require('../helpers/remapping');
const { remapBoth } = require('../helpers/remapping_peer');

const MAX_DEPTH = 1000;
const mapOf = (sources, file) => ({ version: 3, file, sources, names: [], mappings: 'AAAA' });

test('a map given again to the same source below itself is refused, naming the chain', () => {
  const a = JSON.stringify(mapOf(['b.js']));
  const b = mapOf(['a.js']);
  const self = JSON.stringify(mapOf(['a.js']));
  const cases = [
    ['the input map given back', self, () => self, '"a.js" → "a.js"'],
    [
      'an object through another file',
      a,
      (file) => (file === 'b.js' ? b : a),
      '"b.js" → "a.js" → "b.js"',
    ],
    [
      'an equal text made anew',
      a,
      (file) => (file === 'b.js' ? JSON.stringify(b) : a),
      '"b.js" → "a.js" → "b.js"',
    ],
  ];
  for (const [name, input, loader, chain] of cases) {
    assert.throws(
      () => remapping(input, loader),
      (error) => {
        assert.match(error.message, /the map it gave it higher up/, name);
        assert.ok(
          error.message.endsWith(`: the input map → ${chain}`),
          `${name}: ${error.message}`,
        );
        return true;
      },
    );
  }
  // The same object given twice on one path is a cycle as well.
  const loop = mapOf(['loop.js']);
  assert.throws(() => remapping(mapOf(['loop.js']), () => loop), /"loop\.js" → "loop\.js"$/);
});

/** A loader that gives `depth` fresh maps of one source name down one path, then nothing. */
function chainLoader(depth) {
  return (file, ctx) => (ctx.depth <= depth ? mapOf(['same.js'], `level ${ctx.depth}`) : null);
}

test('names that repeat down a path with maps that differ are walked as the peer walks them', () => {
  for (const depth of [1, 3, 40]) {
    remapBoth({ input: mapOf(['same.js']), onCall: chainLoader(depth) });
  }
  const deep = remapping(mapOf(['same.js']), chainLoader(MAX_DEPTH - 1));
  assert.deepEqual(deep.sources, ['same.js']);
});

test('a tree deeper than the limit is refused, naming the start and end of its chain', () => {
  assert.throws(
    () => remapping(mapOf(['same.js']), chainLoader(MAX_DEPTH + 5)),
    (error) => {
      assert.match(
        error.message,
        new RegExp(
          `^the tree of maps is deeper than ${MAX_DEPTH} maps: the input map → "same\\.js"`,
        ),
      );
      assert.match(error.message, /… \d+ more … → /);
      return true;
    },
  );
  // Ever-new maps with a new name at each level: no cycle, only the depth stops them.
  let level = 0;
  assert.throws(
    () => remapping(mapOf(['f0.js']), () => mapOf([`f${(level += 1)}.js`])),
    /deeper than 1000 maps/,
  );
});
