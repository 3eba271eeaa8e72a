'use strict';
// Synthetic original source files: JavaScript-like text whose token positions are known, so that
// the maps built over them point at real tokens of their sourcesContent.

const KEYWORDS = [
  'const',
  'let',
  'return',
  'if',
  'else',
  'function',
  'new',
  'this',
  'await',
  'typeof',
];
const SEPARATORS = [' ', ' ', ' = ', '.', '(', ', ', ') ', ' + ', ' && ', ': ', '['];
const LINE_ENDS = [';', ';', ';', ' {', '}', ''];
const SYLLABLES = ['ka', 'lo', 'mi', 'ren', 'sto', 'var', 'qu', 'ex', 'dat', 'pol', 'zen', 'tor'];
// Texts above U+00FF, as i18n strings and comments carry them; they make V8 hold the whole
// map text as a two-byte string, which changes the cost of taking it out of JavaScript.
const WIDE_TEXTS = [
  'Сохранить изменения',
  '設定を保存',
  'Ελέγξτε τα στοιχεία',
  'next → step',
  '✓ готово',
];

/** `count` distinct identifiers such as `mikaRen3`. */
function makeVocabulary(random, count) {
  const seen = new Set();
  while (seen.size < count) {
    let word = random.pick(SYLLABLES);
    const parts = random.int(1, 3);
    for (let i = 0; i < parts; i++) {
      const syllable = random.pick(SYLLABLES);
      word += syllable[0].toUpperCase() + syllable.slice(1);
    }
    if (random.chance(0.3)) word += random.int(0, 9);
    seen.add(word);
  }
  return [...seen];
}

function makeToken(random, vocabulary, wide) {
  const roll = random.next();
  if (roll < 0.6) {
    const name = random.pick(vocabulary);
    return { text: name, name };
  }
  if (roll < 0.8) return { text: random.pick(KEYWORDS), name: null };
  if (roll < 0.9) return { text: String(random.int(0, 4096)), name: null };
  const phrase = wide && random.chance(0.5) ? random.pick(WIDE_TEXTS) : random.pick(vocabulary);
  return { text: `'${phrase}'`, name: null };
}

function makeLine(random, vocabulary, depth, wide) {
  let text = ' '.repeat(depth * 2);
  const tokens = [];
  const count = random.int(5, 13);
  for (let i = 0; i < count; i++) {
    if (i > 0) text += random.pick(SEPARATORS);
    const token = makeToken(random, vocabulary, wide);
    tokens.push({ column: text.length, length: token.text.length, name: token.name });
    text += token.text;
  }
  return { text: text + random.pick(LINE_ENDS), tokens };
}

/**
 * A source file of `lineCount` lines: `content` is its text and `lines[i].tokens` the column,
 * length and (for identifiers) name of every token of line i.
 */
function makeSourceFile(random, vocabulary, path, lineCount, { wide = false } = {}) {
  const lines = [];
  const texts = [];
  let depth = 0;
  for (let i = 0; i < lineCount; i++) {
    depth = Math.max(0, Math.min(4, depth + random.int(-1, 1)));
    const line = makeLine(random, vocabulary, depth, wide);
    texts.push(line.text);
    lines.push({ tokens: line.tokens });
  }
  return { path, content: texts.join('\n') + '\n', lines };
}

module.exports = { makeVocabulary, makeSourceFile };
