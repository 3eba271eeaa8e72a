'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { SourceMap } = require('./helpers/addon.js');
const maps = require('./helpers/maps.js');

const { bundle, minified, chain, texts } = maps;
const valid = '{"mappings":""}';

function document(fields) {
  const { mappings = '', names = [], sources = [], sourcesContent = [] } = fields;
  return JSON.stringify({ version: 3, mappings, names, sources, sourcesContent, file: null });
}

test('chains of one, two and three maps give the composed documents', () => {
  const cases = [
    { name: 'one map, read as it is', input: [bundle], expected: maps.bundleDocument },
    { name: 'two maps', input: [minified, bundle], expected: maps.minifiedThroughBundleDocument },
    {
      name: 'three maps',
      input: [chain.final, chain.step2, chain.orig],
      expected: maps.chainDocument,
    },
  ];
  for (const { name, input, expected } of cases) {
    assert.equal(SourceMap.mergeMaps(texts(...input)).toString(), expected, name);
  }
});

test('a long chain is read and built in parallel and composed in order', () => {
  const identity = { mappings: 'AAAA', sources: ['f.js'] };
  const input = texts(...Array(40).fill(identity), bundle);
  const expected = document({
    mappings: 'ACAAA',
    names: ['a', 'b'],
    sources: ['f.js', 'src/a.js', 'src/b.js'],
    sourcesContent: ['', 'let a = 1;', 'let b = 2;'],
  });
  for (let round = 0; round < 5; round++) {
    assert.equal(SourceMap.mergeMaps(input).toString(), expected);
  }
});

test('single maps are read by the record and store rules', () => {
  const cases = [
    {
      name: 'segments out of column order are written sorted; paths are normalised',
      input: { mappings: 'IAAA,HAAC', sources: ['./src//a.js'] },
      expected: document({ mappings: 'CAAC,GAAD', sources: ['src/a.js'] }),
    },
    {
      name: 'null list elements become empty texts',
      input: { mappings: 'AAAA,CCAA', sources: [null, 'b.js'], sourcesContent: [null, 'x'] },
      expected: document({
        mappings: 'AAAA,CCAA',
        sources: ['', 'b.js'],
        sourcesContent: ['', 'x'],
      }),
    },
    {
      name: 'offsets are read but not applied',
      input: { ...bundle, lineOffset: 5, columnOffset: 7 },
      expected: maps.bundleDocument,
    },
    {
      name: 'the six-element array shape',
      input: [bundle.mappings, bundle.sources, bundle.sourcesContent, bundle.names, 3, null],
      expected: maps.bundleDocument,
    },
    {
      name: 'non-ASCII texts pass through unchanged',
      input: {
        mappings: 'AAAAA',
        sources: ['é/名.js'],
        sourcesContent: ['é\u{1f600}'],
        names: ['ñ'],
      },
      expected: document({
        mappings: 'AAAAA',
        names: ['ñ'],
        sources: ['é/名.js'],
        sourcesContent: ['é\u{1f600}'],
      }),
    },
    {
      name: 'a text ends at its first U+0000',
      input: `${valid}\u0000 anything after the zero byte`,
      expected: maps.emptyDocument,
    },
  ];
  for (const { name, input, expected } of cases) {
    assert.equal(SourceMap.mergeMaps(texts(input)).toString(), expected, name);
  }
});

test('two calls with the same array give independent, equal instances', () => {
  const input = texts(minified, bundle);
  const first = SourceMap.mergeMaps(input);
  const second = SourceMap.mergeMaps(input);
  assert.notEqual(first, second);
  assert.equal(first.toUrl(), second.toUrl());
  assert.equal(first.toString(), maps.minifiedThroughBundleDocument);
  assert.deepEqual(input, texts(minified, bundle));
});

test('a first argument that is not an array is refused', () => {
  const notArrays = ['[]', {}, { length: 1, 0: valid }, 1, null, undefined, new Set([valid])];
  for (const argument of notArrays) {
    assert.throws(() => SourceMap.mergeMaps(argument), {
      code: 'InvalidArg',
      message: 'Given napi value is not an array',
    });
  }
  assert.throws(() => SourceMap.mergeMaps(), {
    code: 'InvalidArg',
    message: 'Given napi value is not an array',
  });
});

test('an empty array is refused', () => {
  assert.throws(() => SourceMap.mergeMaps([]), {
    code: 'InvalidArg',
    message: 'Given array is empty',
  });
});

test('an element that is not a string fails with Node-API status before any text is read', () => {
  const cases = [
    { elements: [valid, valid, 3], index: 2 },
    { elements: ['{ not json', 42], index: 1 },
    { elements: [null], index: 0 },
    { elements: [valid, {}], index: 1 },
    { elements: [new String(valid)], index: 0 },
    { elements: [Symbol('s')], index: 0 },
    { elements: [, valid], index: 0 }, // eslint-disable-line no-sparse-arrays
  ];
  for (const { elements, index } of cases) {
    assert.throws(() => SourceMap.mergeMaps(elements), {
      code: 'StringExpected',
      message: `Failed to convert element with index \`${index}\` into a UTF-8 string`,
    });
  }
});

test('a sparse array claiming the largest length fails at its first hole', () => {
  for (const [elements, index] of [
    [[], 0],
    [[valid], 1],
  ]) {
    elements.length = 2 ** 32 - 1;
    assert.throws(() => SourceMap.mergeMaps(elements), {
      code: 'StringExpected',
      message: `Failed to convert element with index \`${index}\` into a UTF-8 string`,
    });
  }
});

test('an exception thrown while an element is fetched reaches the caller unchanged', () => {
  const thrown = new Error('getter');
  const elements = [valid];
  Object.defineProperty(elements, 1, {
    get() {
      throw thrown;
    },
  });
  assert.throws(
    () => SourceMap.mergeMaps(elements),
    (error) => error === thrown,
  );
});

test('an invalid record fails with its index and read fault', () => {
  const exact = [
    { text: '{}', fault: 'missing field `mappings` at line 1 column 2' },
    { text: `${valid} x`, fault: 'trailing characters at line 1 column 17' },
    {
      text: '{"mappings":"","mappings":""}',
      fault: 'duplicate field `mappings` at line 1 column 16',
    },
  ];
  for (const { text, fault } of exact) {
    assert.throws(() => SourceMap.mergeMaps([valid, text]), {
      code: 'InvalidArg',
      message: `Failed to parse source map at index \`1\`: ${fault}`,
    });
  }
  const faults = [
    { text: '{"Mappings":""}', fault: 'missing field `mappings`' },
    { text: '[""]', fault: 'invalid length 1, expected struct VlqMap with 6 elements' },
    { text: '"x"', fault: 'invalid type: string "x", expected struct VlqMap' },
    { text: '{"mappings":null}', fault: 'invalid type: null, expected a string' },
    { text: '{"mappings":"","names":[null]}', fault: 'invalid type: null, expected a string' },
    { text: '{"mappings":"","sources":{}}', fault: 'invalid type: map, expected a sequence' },
    { text: `{"mappings":"","skipped":${'['.repeat(100000)}`, fault: 'recursion limit exceeded' },
    { text: '', fault: 'EOF while parsing a value' },
  ];
  for (const { text, fault } of faults) {
    assert.throws(
      () => SourceMap.mergeMaps([text]),
      (error) => {
        assert.equal(error.code, 'InvalidArg', text);
        const prefix = `Failed to parse source map at index \`0\`: ${fault} at line `;
        assert.ok(error.message.startsWith(prefix), `${text}: ${error.message}`);
        assert.match(error.message.slice(prefix.length), /^\d+ column \d+$/);
        return true;
      },
    );
  }
});

test('of several invalid records the lowest index is reported, whatever the scheduling', () => {
  const elements = Array.from({ length: 64 }, () => texts(bundle)[0]);
  for (const index of [17, 40, 63]) elements[index] = '{}';
  for (let round = 0; round < 20; round++) {
    assert.throws(() => SourceMap.mergeMaps(elements), {
      code: 'InvalidArg',
      message:
        'Failed to parse source map at index `17`: missing field `mappings` at line 1 column 2',
    });
  }
});

test('every mergeMaps error carries its code, and mapIndex exactly when it names a map', () => {
  const unbuildable = texts({ mappings: 'AAAA' })[0];
  const manyWithHoles = Array.from({ length: 64 }, () => valid);
  for (const index of [17, 40]) manyWithHoles[index] = '{}';
  const sparse = [valid];
  sparse.length = 2 ** 32 - 1;
  const cases = [
    { name: 'not an array', input: 'x', code: 'InvalidArg' },
    { name: 'empty array', input: [], code: 'InvalidArg' },
    { name: 'element not a string', input: [valid, valid, 3], code: 'StringExpected', mapIndex: 2 },
    { name: 'hole of a sparse array', input: sparse, code: 'StringExpected', mapIndex: 1 },
    { name: 'text that is no record', input: [valid, '{}'], code: 'InvalidArg', mapIndex: 1 },
    { name: 'the lowest of several', input: manyWithHoles, code: 'InvalidArg', mapIndex: 17 },
    {
      name: 'no record before an engine fault',
      input: [unbuildable, '{}'],
      code: 'InvalidArg',
      mapIndex: 1,
    },
    { name: 'engine fault', input: [valid, unbuildable], code: 'GenericFailure' },
  ];
  for (const { name, input, code, mapIndex } of cases) {
    assert.throws(
      () => SourceMap.mergeMaps(input),
      (error) => {
        assert.equal(error.code, code, name);
        assert.equal(error.mapIndex, mapIndex, name);
        assert.equal(Object.hasOwn(error, 'mapIndex'), mapIndex !== undefined, name);
        if (mapIndex !== undefined)
          assert.match(error.message, new RegExp(`index \`${mapIndex}\``), name);
        return true;
      },
    );
  }
});

test('an invalid record is reported before any map is built', () => {
  // Element 0 would fail to build; element 1 is not a record at all.
  const unbuildable = texts({ mappings: 'AAAA' })[0];
  assert.throws(() => SourceMap.mergeMaps([unbuildable, '{}']), {
    code: 'InvalidArg',
    message: 'Failed to parse source map at index `1`: missing field `mappings` at line 1 column 2',
  });
});
