'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { SourceMap } = require('./helpers/addon.js');
const maps = require('./helpers/maps.js');

const { bundle, minified, texts, dataUrlPrefix, emptyDocument } = maps;

function merged(...input) {
  return SourceMap.mergeMaps(texts(...input));
}

function decodeUrl(url) {
  assert.ok(url.startsWith(dataUrlPrefix), url);
  const base64 = url.slice(dataUrlPrefix.length);
  assert.match(base64, /^[A-Za-z0-9+/]*={0,2}$/);
  assert.equal(base64.length % 4, 0);
  return Buffer.from(base64, 'base64').toString('utf8');
}

test('an empty map gives the exact empty document and its 155-character URL', () => {
  const map = merged({ mappings: '' });
  assert.equal(map.toString(), emptyDocument);
  assert.equal(emptyDocument.length, 83);
  const url = map.toUrl();
  assert.equal(dataUrlPrefix.length, 43);
  assert.equal(url.length, 155);
  assert.match(url, /[^=]=$/);
  assert.equal(decodeUrl(url), emptyDocument);
});

test('the URL is the standard base64 of the document for every length remainder', () => {
  // 83 + 2 + name length: remainders 2, 0 and 1 modulo 3, and a non-ASCII name.
  const cases = [
    { names: ['x'], padding: '=' },
    { names: ['xx'], padding: '' },
    { names: ['xxx'], padding: '==' },
    { names: ['é?>'], padding: null },
  ];
  for (const { names, padding } of cases) {
    const map = merged({ mappings: '', names });
    const text = map.toString();
    const url = map.toUrl();
    assert.equal(url, dataUrlPrefix + Buffer.from(text, 'utf8').toString('base64'), names[0]);
    if (padding !== null) assert.equal(url.length - url.replace(/=+$/, '').length, padding.length);
    assert.equal(decodeUrl(url), text);
  }
});

test('texts in the document are escaped as JSON requires and nothing more', () => {
  const content = 'q"b\\t\tn\nr\rb\bf\fu\u0001z\u001f/\u007f é 名 \u{1f600}';
  const map = merged({
    mappings: 'AAAAA',
    sources: ['dir/"a".js'],
    sourcesContent: [content],
    names: ['<\\>'],
  });
  const expected =
    '{"version":3,"mappings":"AAAAA","names":["<\\\\>"],"sources":["dir/\\"a\\".js"],' +
    '"sourcesContent":["q\\"b\\\\t\\tn\\nr\\rb\\bf\\fu\\u0001z\\u001f/\u007f é 名 \u{1f600}"],' +
    '"file":null}';
  assert.equal(map.toString(), expected);
  assert.deepEqual(JSON.parse(map.toString()).sourcesContent, [content]);
  assert.equal(decodeUrl(map.toUrl()), expected);
});

test('repeated output calls give the same text, and toUrl carries what toString gave', () => {
  const map = merged(minified, bundle);
  const first = map.toString();
  assert.equal(map.toString(), first);
  assert.equal(decodeUrl(map.toUrl()), first);
  assert.equal(map.toString(), maps.minifiedThroughBundleDocument);
});

test('toComment and toMap return undefined and change nothing', () => {
  const map = merged(minified, bundle);
  assert.equal(map.toComment(), undefined);
  assert.equal(map.toMap(), undefined);
  assert.equal(map.toString(), maps.minifiedThroughBundleDocument);
  assert.equal(map.toComment(), undefined);
  assert.equal(map.toMap(), undefined);
  assert.equal(map.toString(), maps.minifiedThroughBundleDocument);
});
