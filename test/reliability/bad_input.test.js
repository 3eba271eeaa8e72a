'use strict';
// mergeMaps fed every kind of wrong argument and damaged record: each call throws a plain Error
// with the right code and message, and the module keeps working afterwards.
const assert = require('node:assert/strict');
const { test } = require('node:test');
const { SourceMap } = require('../helpers/addon.js');

const ENGINE_FAILURE = {
  code: 'GenericFailure',
  message: '[Zenvora-SourceMap] Internal SourceMap Error',
};
const NOT_AN_ARRAY = { code: 'InvalidArg', message: 'Given napi value is not an array' };
const EMPTY_ARRAY = { code: 'InvalidArg', message: 'Given array is empty' };
const NOT_A_STRING = { code: 'StringExpected' };

const valid = JSON.stringify({ mappings: 'AAAA,IAAI;AACA', sources: ['a.js'], names: ['x'] });
const referenceText = SourceMap.mergeMaps([valid, valid]).toString();

function escapeRegExp(text) {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

/** The expectation for a record that fails to read at `index`, with the reader's fault text. */
function parseFault(index, fault = /.+/) {
  const faultSource = typeof fault === 'string' ? escapeRegExp(fault) : fault.source;
  const prefix = `^Failed to parse source map at index \`${index}\`: `;
  return {
    code: 'InvalidArg',
    message: new RegExp(`${prefix}(${faultSource}) at line \\d+ column \\d+$`),
  };
}

/** The expectation for a single record that fails to read. */
const fault = (text) => parseFault(0, text);
const invalidType = (expected) => fault(new RegExp(`invalid type: .*, expected ${expected}`));
const RECORD_EXPECTED = invalidType('struct VlqMap');
const STRING_EXPECTED = invalidType('a string');
const SEQUENCE_EXPECTED = invalidType('a sequence');
const INTEGER_EXPECTED = fault(/invalid (type|value): .*/);

function record(fields) {
  return JSON.stringify({ mappings: 'AAAA', sources: ['a.js'], ...fields });
}

function mappingsOnly(mappings, sourceCount = 1, nameCount = 1) {
  return JSON.stringify({
    mappings,
    sources: Array.from({ length: sourceCount }, (_, i) => `s${i}.js`),
    names: Array.from({ length: nameCount }, (_, i) => `n${i}`),
  });
}

function nested(depth) {
  return `{"mappings":"","deep":${'['.repeat(depth)}${']'.repeat(depth)}}`;
}

function throwingElement() {
  const texts = [valid, valid];
  Object.defineProperty(texts, 1, {
    get() {
      throw new TypeError('element getter failed');
    },
  });
  return texts;
}

// Each row: a name, the (lazily built) first argument, and the expected code and message.
const rows = [
  // Arguments that are not arrays.
  ['no argument', () => undefined, NOT_AN_ARRAY],
  ['null', () => null, NOT_AN_ARRAY],
  ['a string', () => valid, NOT_AN_ARRAY],
  ['a number', () => 42, NOT_AN_ARRAY],
  ['an array-like object', () => ({ length: 1, 0: valid }), NOT_AN_ARRAY],
  ['a typed array', () => new Uint8Array(4), NOT_AN_ARRAY],
  ['a Set of texts', () => new Set([valid]), NOT_AN_ARRAY],
  ['a function', () => () => [valid], NOT_AN_ARRAY],
  ['the empty array', () => [], EMPTY_ARRAY],

  // Elements that are not strings.
  ['a number element', () => [valid, valid, 7], NOT_A_STRING],
  ['a null element', () => [null], NOT_A_STRING],
  ['an object element', () => [{ mappings: 'AAAA' }], NOT_A_STRING],
  ['a hole in a sparse array', () => [valid, , valid], NOT_A_STRING], // eslint-disable-line no-sparse-arrays
  ['a symbol element', () => [Symbol('map')], NOT_A_STRING],
  ['a String object element', () => [new String(valid)], NOT_A_STRING],

  // Damaged JSON.
  ['truncated JSON', () => [valid, '{"mappings":"AA'], parseFault(1)],
  ['truncated after a key', () => ['{"mappings"'], fault()],
  ['only whitespace', () => [valid, valid, '  \n '], parseFault(2)],
  ['the empty text', () => [''], fault()],
  ['trailing characters', () => [valid + ' x'], fault('trailing characters')],
  ['two records in one text', () => [valid + valid], fault('trailing characters')],
  ['a comma before the closing brace', () => ['{"mappings":"",}'], fault()],
  ['a single-quoted string', () => ["{'mappings':''}"], fault()],
  ['a raw control character in a string', () => ['{"mappings":"AA\u0001AA"}'], fault()],
  ['a bad escape', () => ['{"mappings":"\\x41"}'], fault()],
  ['text cut by a NUL character', () => ['{"mappings":"AA\u0000AA"}'], fault()],
  ['nesting one level too deep', () => [nested(127)], fault(/.*recursion limit exceeded.*/)],
  ['nesting far too deep', () => [nested(100000)], fault()],
  ['a lone surrogate outside any string', () => ['\ud800{"mappings":""}'], fault()],
  [
    'an escaped lone surrogate',
    () => [JSON.stringify({ mappings: '', names: ['\udc00'] })],
    fault(),
  ],
  ['invalid bytes where JSON is due', () => ['\u00ff\u00fe'], fault()],

  // Wrong top-level shapes.
  ['a bare string', () => ['"AAAA"'], RECORD_EXPECTED],
  ['a bare number', () => ['3'], RECORD_EXPECTED],
  ['null as the record', () => ['null'], RECORD_EXPECTED],
  [
    'an array of one',
    () => ['["AAAA"]'],
    fault('invalid length 1, expected struct VlqMap with 6 elements'),
  ],
  [
    'an empty array record',
    () => ['[]'],
    fault('invalid length 0, expected struct VlqMap with 6 elements'),
  ],
  ['an array of seven', () => ['["",null,null,null,null,null,null]'], fault('trailing characters')],

  // Wrong fields.
  ['missing mappings', () => ['{"sources":[]}'], fault('missing field `mappings`')],
  ['capitalised mappings', () => ['{"Mappings":""}'], fault('missing field `mappings`')],
  ['mappings twice', () => ['{"mappings":"","mappings":""}'], fault('duplicate field `mappings`')],
  [
    'lineOffset twice',
    () => ['{"mappings":"","lineOffset":null,"lineOffset":3}'],
    fault('duplicate field `lineOffset`'),
  ],
  ['mappings null', () => ['{"mappings":null}'], fault(/invalid type: null, expected a string/)],
  ['mappings a number', () => ['{"mappings":1}'], STRING_EXPECTED],
  ['mappings an array', () => ['{"mappings":["AAAA"]}'], STRING_EXPECTED],
  ['sources a string', () => [record({ sources: 'a.js' })], SEQUENCE_EXPECTED],
  ['sources an object', () => [record({ sources: { 0: 'a.js' } })], SEQUENCE_EXPECTED],
  ['a number in sources', () => [record({ sources: ['a.js', 1] })], STRING_EXPECTED],
  ['a boolean in sourcesContent', () => [record({ sourcesContent: [true] })], STRING_EXPECTED],
  ['sourcesContent a number', () => [record({ sourcesContent: 5 })], SEQUENCE_EXPECTED],
  [
    'a null in names',
    () => [record({ names: [null] })],
    fault(/invalid type: null, expected a string/),
  ],
  ['names a string', () => [record({ names: 'x' })], SEQUENCE_EXPECTED],
  ['lineOffset a string', () => [record({ lineOffset: '1' })], INTEGER_EXPECTED],
  ['lineOffset a fraction', () => ['{"mappings":"","lineOffset":1.0}'], INTEGER_EXPECTED],
  ['lineOffset with an exponent', () => ['{"mappings":"","lineOffset":1e3}'], INTEGER_EXPECTED],
  ['columnOffset a boolean', () => [record({ columnOffset: true })], INTEGER_EXPECTED],
  [
    'columnOffset just past int64',
    () => ['{"mappings":"","columnOffset":9223372036854775808}'],
    INTEGER_EXPECTED,
  ],
  [
    'lineOffset below int64',
    () => ['{"mappings":"","lineOffset":-9223372036854775809}'],
    INTEGER_EXPECTED,
  ],
  ['a huge lineOffset', () => [`{"mappings":"","lineOffset":${'9'.repeat(400)}}`], fault()],
  ['a number beyond double range', () => ['{"mappings":"","lineOffset":1e400}'], fault()],

  // Every fault of the mappings text, and indices outside the tables.
  ['a VLQ number cut short', () => [mappingsOnly('AA')], ENGINE_FAILURE],
  ['a comma inside a segment', () => [mappingsOnly('AA,A')], ENGINE_FAILURE],
  ['a semicolon inside a segment', () => [mappingsOnly('AAA;')], ENGINE_FAILURE],
  ['a continuation digit at the end', () => [mappingsOnly('+')], ENGINE_FAILURE],
  ['a padding character', () => [mappingsOnly('=')], ENGINE_FAILURE],
  ['a line break after a segment', () => [mappingsOnly('AAAA\n')], ENGINE_FAILURE],
  ['a byte above 127', () => [mappingsOnly('AA\u00e9A')], ENGINE_FAILURE],
  // A lone surrogate in a JS string reaches the reader as U+FFFD, which no VLQ digit is.
  [
    'a lone surrogate in the mappings',
    () => ['{"mappings":"AA\ud800AA","sources":["a.js"]}'],
    ENGINE_FAILURE,
  ],
  ['a negative column', () => [mappingsOnly('D')], ENGINE_FAILURE],
  ['a column past 32 bits', () => [mappingsOnly('ggggggI')], ENGINE_FAILURE],
  ['a fourteen-digit number', () => [mappingsOnly('g'.repeat(13) + 'A')], ENGINE_FAILURE],
  ['the largest thirteen-digit delta', () => [mappingsOnly('+///////////P')], ENGINE_FAILURE],
  // Column 4294967295, then a delta of 2^63 - 1: the sum overflows 64 bits.
  ['a sum past 64 bits', () => [mappingsOnly('AAA+/////H,AAA+///////////P')], ENGINE_FAILURE],
  ['a source index past the sources', () => [mappingsOnly('ACAA')], ENGINE_FAILURE],
  ['a segment without sources', () => [mappingsOnly('AAAA', 0)], ENGINE_FAILURE],
  ['a name index past the names', () => [mappingsOnly('AAAAC')], ENGINE_FAILURE],
  ['a fault in the last element only', () => [valid, valid, mappingsOnly('AAAAC')], ENGINE_FAILURE],
  [
    'faults in several elements',
    () => [mappingsOnly('D'), valid, mappingsOnly('+'), mappingsOnly('=')],
    ENGINE_FAILURE,
  ],

  // An exception raised while reading an element reaches the caller unchanged.
  [
    'an element getter that throws',
    throwingElement,
    { name: 'TypeError', message: 'element getter failed' },
  ],
];

test('mergeMaps refuses every bad argument and damaged record, and keeps working', () => {
  for (const [name, argument, expected] of rows) {
    const input = argument();
    assert.throws(
      () => (input === undefined ? SourceMap.mergeMaps() : SourceMap.mergeMaps(input)),
      (error) => {
        if (expected.name === undefined) {
          assert.equal(Object.getPrototypeOf(error), Error.prototype, `${name}: a plain Error`);
        }
        for (const [key, value] of Object.entries(expected)) {
          if (value instanceof RegExp) assert.match(error[key], value, `${name}: ${key}`);
          else assert.equal(error[key], value, `${name}: ${key}`);
        }
        return true;
      },
      name,
    );
    assert.equal(SourceMap.mergeMaps([valid, valid]).toString(), referenceText, `after ${name}`);
  }
});

test('odd but valid texts are read, not refused', () => {
  const withLoneSurrogate = '{"mappings":"AAAA","sources":["a\ud800.js"]}';
  const cases = [
    ['nesting at the deepest level allowed', nested(126)],
    ['text after a NUL character is not read', `${valid}\u0000garbage`],
    ['a lone surrogate inside a source path', withLoneSurrogate],
    [
      'unknown keys of any shape',
      '{"mappings":"AAAA","sources":["a.js"],"x":{"y":[1,2.5e300,null,true]},"z":-0}',
    ],
    [
      'offsets at the ends of int64',
      '{"mappings":"","lineOffset":-9223372036854775808,"columnOffset":9223372036854775807}',
    ],
  ];
  for (const [name, text] of cases) {
    const document = JSON.parse(SourceMap.mergeMaps([text]).toString());
    assert.equal(document.version, 3, name);
  }
  const document = JSON.parse(SourceMap.mergeMaps([withLoneSurrogate]).toString());
  assert.deepEqual(document.sources, ['a\ufffd.js'], 'a lone surrogate arrives as U+FFFD');
});
