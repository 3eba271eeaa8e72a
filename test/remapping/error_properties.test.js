'use strict';
// Every error of the remapping module carries a `code` beside its message, as mergeMaps's do:
// "InvalidArg" for a refused argument or map, and the index of the map at fault as `mapIndex`
// where one is (its place among the documents handed to trace).
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { remapping, native } = require('../helpers/remapping');

const good = { version: 3, sources: ['a.js'], names: [], mappings: 'AAAA' };
const read = (map) => native.read(JSON.stringify(map))[0];
const leaf = ['x.js', undefined, undefined];

const cases = [
  ['read of a number', () => native.read(5), /^the map is not a string$/, undefined],
  ['read of text that is not JSON', () => native.read('{'), /^not valid JSON/, undefined],
  [
    'read of contents that are no array',
    () => native.read(JSON.stringify(good), 5),
    /^the contents are not an array$/,
    undefined,
  ],
  [
    'read of mappings that are no bytes',
    () => native.read(JSON.stringify(good), undefined, new Float32Array(1)),
    /^the mappings are not bytes$/,
    undefined,
  ],
  [
    'release of no array',
    () => native.release(5),
    /^release takes an array of documents made by read$/,
    undefined,
  ],
  [
    'json of texts not made by trace',
    () => native.json({}, false),
    /^not the texts of a result made by trace$/,
    undefined,
  ],
  [
    'trace of documents that are no array',
    () => native.trace('x', []),
    /^the documents is not an array$/,
    undefined,
  ],
  [
    'trace of a value not made by read',
    () => native.trace([{}], [[]]),
    /^a tree map is not a document made by read$/,
    undefined,
  ],
  [
    'trace of a leaf whose source is no string',
    () => native.trace([read(good)], [[[5, null, undefined]]]),
    /^a leaf's source is not a string$/,
    undefined,
  ],
  [
    'trace of a leaf whose content is no string',
    () => native.trace([read(good)], [[['a.js', 5, undefined]]]),
    /^a leaf's content is not a string$/,
    undefined,
  ],
  [
    'trace of a child map above its parent',
    () => native.trace([read(good)], [[0]]),
    /not below it in the tree/,
    0,
  ],
  [
    'trace of a second map whose mappings do not decode',
    () => native.trace([read(good), read({ ...good, mappings: 'AA!A' })], [[1], [leaf]]),
    /^mappings: a character that is no base64 digit/,
    1,
  ],
  [
    'the entry, given a map that is no JSON',
    () => remapping('{', () => null),
    /^the input map: not valid JSON/,
    undefined,
  ],
  [
    'the entry, given a loaded map whose mappings do not decode',
    () =>
      remapping(good, (file) =>
        file === 'a.js' ? { ...good, mappings: 'AA!A', sources: ['b.js'] } : null,
      ),
    /^the map loaded for "a\.js" \(a source of the input map\): mappings: a character that is no base64 digit/,
    1,
  ],
];

test('every refusal of the remapping module carries code InvalidArg, and mapIndex where a map is at fault', () => {
  for (const [name, call, message, mapIndex] of cases) {
    assert.throws(call, (error) => {
      assert.ok(error instanceof Error, name);
      assert.equal(error.code, 'InvalidArg', name);
      assert.match(error.message, message, name);
      assert.equal(error.mapIndex, mapIndex, name);
      return true;
    });
  }
});

test('strings read by the module keep every character V8 can write as UTF-8, short or long', () => {
  const good = { version: 3, sources: ['a.js'], names: [], mappings: 'AAAA' };
  // Up to 2^20 units a string is converted at once, beyond in pieces on the pool.
  const mixed = 'a\u0000é\u{1F600}\uD800Ж\uDC00z';
  for (const length of [mixed.length, 2 ** 20 + 3]) {
    const content = mixed.repeat(Math.ceil(length / mixed.length));
    const source = `src/${mixed}.js`;
    const [, , , sources, contents] = native.trace(
      [native.read(JSON.stringify(good))[0]],
      [[[source, content, undefined]]],
      false,
      false,
    );
    assert.equal(sources[0], Buffer.from(source).toString());
    assert.equal(contents[0], Buffer.from(content).toString(), `${content.length} units`);
  }
});
