'use strict';
// The input texts are taken out of JavaScript as V8 holds them (Latin-1 bytes or UTF-16 units)
// and converted here, and the document is handed back as Latin-1 or UTF-16: the texts must stay
// exactly those of V8's own UTF-8 conversion, whatever the characters and whichever form V8
// holds the string in.
const test = require('node:test');
const assert = require('node:assert/strict');
const { SourceMap } = require('./helpers/addon.js');

// V8's own conversion of a string to UTF-8 and back: unpaired surrogates become U+FFFD.
const throughV8Utf8 = (text) => Buffer.from(text, 'utf8').toString('utf8');

// JSON.stringify writes unpaired surrogates as escapes, which no JSON reader may accept; the
// texts of interest hold them as raw characters of the JavaScript string.
const withRawSurrogates = (json) =>
  json.replace(/\\u(d[89a-f][0-9a-f]{2})/gi, (_, hex) => String.fromCharCode(parseInt(hex, 16)));

function roundTrip(content, { source, name }) {
  const map = { mappings: 'AAAAA', sources: [source], sourcesContent: [content], names: [name] };
  return JSON.parse(SourceMap.mergeMaps([withRawSurrogates(JSON.stringify(map))]).toString());
}

test('contents, sources and names keep every character as V8 converts it', () => {
  // A text of a few thousand characters or more is copied out as V8 holds it when that is one
  // byte per character, and shorter ones always as UTF-16.
  for (const long of ['x'.repeat(1000), 'x'.repeat(9000)]) {
    const rows = [
      { name: 'ASCII only', text: `let a = 1;\n${long}` },
      { name: 'Latin-1 (one-byte string, not ASCII)', text: `caf\u00e9 \u00ff${long}` },
      { name: 'above U+00FF (two-byte string)', text: `${long}Сохранить 設定を保存 →${long}` },
      { name: 'surrogate pair', text: `a\u{1F600}b${long}` },
      { name: 'unpaired high surrogate', text: `a\uD800b${long}` },
      { name: 'unpaired low surrogate', text: `${long}a\uDC00b` },
      { name: 'high surrogate at the very end', text: `${long}\uD83D` },
      { name: 'two highs then a low', text: '\uD800\uD800\uDC00' },
    ];
    for (const { name, text } of rows) {
      const expected = throughV8Utf8(text);
      const document = roundTrip(text, { source: `s${text.slice(0, 3)}.js`, name: text.slice(-5) });
      assert.equal(document.sourcesContent[0], expected, `${name}: content`);
      assert.equal(
        document.sources[0],
        throughV8Utf8(`s${text.slice(0, 3)}.js`),
        `${name}: source`,
      );
      assert.equal(document.names[0], throughV8Utf8(text.slice(-5)), `${name}: name`);
    }
  }
});

test('a text ends at its first U+0000, one-byte or two-byte, short or long', () => {
  for (const content of ['', 'x'.repeat(9000)]) {
    for (const after of ['{ not json, é', '{ not json, Сохранить']) {
      // The text is one byte per character unless what follows the U+0000 is wider.
      const valid = JSON.stringify({ mappings: '', sources: ['a.js'], sourcesContent: [content] });
      const merged = JSON.parse(SourceMap.mergeMaps([`${valid}\u0000${after}`]).toString());
      assert.equal(merged.sources[0], 'a.js', after);
      assert.equal(merged.sourcesContent[0], content, after);
    }
  }
});

test('toString and toUrl give the same document for ASCII and wide contents', () => {
  for (const content of ['plain', 'wide: 設定 \u{1F600}']) {
    const map = SourceMap.mergeMaps([
      JSON.stringify({ mappings: 'AAAA', sources: ['a.js'], sourcesContent: [content] }),
    ]);
    const text = map.toString();
    assert.equal(JSON.parse(text).sourcesContent[0], content);
    const base64 = map.toUrl().slice('data:application/json;charset=utf-8;base64,'.length);
    assert.equal(Buffer.from(base64, 'base64').toString('utf8'), text);
  }
});

test('long texts, converted in pieces, keep pairs and the cut at U+0000 across piece ends', () => {
  const piece = 1 << 20;
  const prefix = '{"mappings":"AAAA","sources":["a.js"],"sourcesContent":["';
  const chars = Array(3 * piece).fill('x');
  chars[10] = 'Ж'; // a two-byte string, as V8 holds contents in most scripts
  // A pair across the first piece end, a lone high surrogate at the second.
  chars[piece - 1 - prefix.length] = '\uD83D';
  chars[piece - prefix.length] = '\uDE00';
  chars[2 * piece - 1 - prefix.length] = '\uD800';
  const content = chars.join('');
  const text = `${prefix}${content}"]}`;
  const merged = JSON.parse(SourceMap.mergeMaps([text]).toString());
  assert.equal(merged.sourcesContent[0], throughV8Utf8(content));

  const valid = JSON.stringify({ mappings: '', sources: ['ж.js'] });
  const cut = `${valid}${' '.repeat(piece + 5)}\u0000${'garbage'.repeat(piece / 4)}`;
  assert.equal(JSON.parse(SourceMap.mergeMaps([cut]).toString()).sources[0], 'ж.js');
});

test('a long two-byte text whose first wide character comes late converts as V8 converts it', () => {
  const { remapping } = require('./helpers/remapping');
  // Characters up to U+00FF before the first wider one, ASCII or not, and what comes after it:
  // short or long (converted in pieces), with pairs and lone surrogates.
  const latin1 = `é${'x'.repeat(5000)}\u00ff`;
  const rows = [
    { name: 'a short rest', content: `${latin1}Ж` },
    { name: 'a rest with pairs and lone surrogates', content: `${latin1}Ж\u{1F600}\uD800x\uDC00` },
    { name: 'a long start and rest', content: `${'x'.repeat(1 << 20)}é${'Ж'.repeat(3 << 19)}` },
    { name: 'a pair right after the start', content: `${latin1}\u{1F600}` },
  ];
  for (const { name, content } of rows) {
    const text = withRawSurrogates(
      JSON.stringify({
        version: 3,
        mappings: 'AAAA',
        sources: ['a.js'],
        sourcesContent: [content],
      }),
    );
    const expected = throughV8Utf8(content);
    const merged = JSON.parse(SourceMap.mergeMaps([text]).toString());
    assert.equal(merged.sourcesContent[0], expected, `mergeMaps, ${name}`);
    assert.equal(remapping(text, () => null).sourcesContent[0], expected, `remapping, ${name}`);
  }
  // A U+0000 before the first wide character ends the text for mergeMaps; the remapping entry
  // keeps it, as its peer does.
  const valid = JSON.stringify({ mappings: '', sources: ['a.js'], sourcesContent: [latin1] });
  const cut = `${valid}\u0000${'x'.repeat(5000)}Сохранить`;
  assert.equal(JSON.parse(SourceMap.mergeMaps([cut]).toString()).sourcesContent[0], latin1);
  const kept = JSON.stringify({
    version: 3,
    mappings: 'AAAA',
    sources: ['a.js'],
    sourcesContent: [`${latin1}\u0000Ж`],
  });
  assert.equal(remapping(kept, () => null).sourcesContent[0], `${latin1}\u0000Ж`);
});

test('long texts convert alike however V8 holds them: one or two bytes per character, sliced or joined', () => {
  const { remapping } = require('./helpers/remapping');
  // Above a quarter of a million characters V8 is asked how it holds a text before it is read.
  const content = `caf\u00e9 ${'x'.repeat(300000)} \u00ff`;
  const json = JSON.stringify({
    version: 3,
    mappings: 'AAAA',
    sources: ['a.js'],
    sourcesContent: [content],
  });
  const wideStart = `Ж${json}`;
  const rows = [
    { name: 'one byte per character', text: json },
    // A slice of a two-byte string is held in two bytes per character, though none is wider.
    { name: 'two bytes per character, none above U+00FF', text: wideStart.slice(1) },
    { name: 'joined from one-byte parts', text: json.slice(0, 1000) + json.slice(1000) },
    { name: 'two bytes per character after the start', text: `${json.slice(0, -3)}Ж"]}` },
  ];
  for (const { name, text } of rows) {
    const expected = throughV8Utf8(JSON.parse(text).sourcesContent[0]);
    const merged = JSON.parse(SourceMap.mergeMaps([text]).toString());
    assert.equal(merged.sourcesContent[0], expected, `mergeMaps, ${name}`);
    assert.equal(remapping(text, () => null).sourcesContent[0], expected, `remapping, ${name}`);
  }
});

test('a long document with its only wide character in its last megabyte comes back whole', () => {
  // A document of a megabyte or more is tested for ASCII in pieces before it is handed over.
  for (const wide of ['é', 'Ж', '\u{1F600}', '']) {
    const content = `${'x'.repeat(3 << 20)}${wide}`;
    const map = JSON.stringify({ mappings: 'AAAA', sources: ['a.js'], sourcesContent: [content] });
    const document = SourceMap.mergeMaps([map]).toString();
    assert.equal(JSON.parse(document).sourcesContent[0], content, JSON.stringify(wide));
  }
});
