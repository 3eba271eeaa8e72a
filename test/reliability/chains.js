'use strict';
// Chains of input map texts shared by the reliability tests: a few hand-written ones that touch
// names, contents, null sources, unsorted lines and three-step chains, and generated ones of any
// size built from a seeded generator so that every thread sees the same input.

const BASE64 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';

/** The base64 VLQ digits of one signed field value. */
function vlq(value) {
  let rest = value < 0 ? (-value << 1) | 1 : value << 1;
  let out = '';
  do {
    let digit = rest & 31;
    rest >>>= 5;
    if (rest > 0) digit |= 32;
    out += BASE64[digit];
  } while (rest > 0);
  return out;
}

/** A small deterministic generator (mulberry32), so that every thread builds identical input. */
function seededRandom(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/**
 * The JSON text of one generated map: `lines` lines of up to `perLine` segments with rising
 * columns, pointing into `sourceCount` sources of `originalLines` lines, some with names.
 */
function generatedMapText({ seed, lines, perLine, sourceCount, originalLines, nameCount }) {
  const random = seededRandom(seed);
  const pick = (n) => Math.floor(random() * n);
  let source = 0;
  let originalLine = 0;
  let originalColumn = 0;
  let name = 0;
  const groups = [];
  for (let line = 0; line < lines; line += 1) {
    let column = 0;
    const segments = [];
    const count = pick(perLine + 1);
    for (let i = 0; i < count; i += 1) {
      const nextColumn = column + 1 + pick(12);
      let segment = vlq(nextColumn - column);
      column = nextColumn;
      if (random() < 0.9) {
        const nextSource = pick(sourceCount);
        const nextLine = pick(originalLines);
        const nextColumnInSource = pick(80);
        segment += vlq(nextSource - source) + vlq(nextLine - originalLine);
        segment += vlq(nextColumnInSource - originalColumn);
        source = nextSource;
        originalLine = nextLine;
        originalColumn = nextColumnInSource;
        if (nameCount > 0 && random() < 0.3) {
          const nextName = pick(nameCount);
          segment += vlq(nextName - name);
          name = nextName;
        }
      }
      segments.push(segment);
    }
    groups.push(segments.join(','));
  }
  const sources = Array.from({ length: sourceCount }, (_, i) => `src/step${seed}/file${i}.js`);
  return JSON.stringify({
    version: 3,
    mappings: groups.join(';'),
    sources,
    sourcesContent: sources.map((path) => `// ${path}\n`),
    names: Array.from({ length: nameCount }, (_, i) => `name${seed}_${i}`),
  });
}

/** A chain of `steps` generated maps, last step first, each pointing into the next one's lines. */
function generatedChain(seed, steps, lines) {
  return Array.from({ length: steps }, (_, i) =>
    generatedMapText({
      seed: seed * 31 + i,
      lines,
      perLine: 8,
      sourceCount: i === steps - 1 ? 4 : 1,
      originalLines: lines,
      nameCount: 3,
    }),
  );
}

/**
 * A chain of `steps` maps, last step first, in which every link names a source of its own with
 * a content and a name, so the composed tables grow by one entry per link. Every `shareEvery`-th
 * link names a shared source instead, with "file://" prefixes that later links strip one at a
 * time, so that paths meet as the chain is composed.
 */
function ownSourceChain(steps, shareEvery = 0) {
  return Array.from({ length: steps }, (_, i) => {
    const shared = shareEvery > 0 && i % shareEvery === 0;
    const source = shared ? `${'file://'.repeat(1 + (i % 3))}shared.js` : `step${i}.js`;
    return JSON.stringify({
      mappings: 'AAAAA,EAAEA;AACA',
      sources: [source],
      sourcesContent: i % 4 === 1 ? [] : [`// link ${i}`],
      names: [`n${i % 50}`],
    });
  });
}

const handWritten = [
  [JSON.stringify({ mappings: 'AAAA,IAAI,KAAK;AACA', sources: ['a.js'], names: [] })],
  [
    JSON.stringify({ mappings: 'AAAAA,IAAIC;AACA', sources: ['min.js'], names: ['x', 'y'] }),
    JSON.stringify({
      mappings: 'AAAA,EAAE;AACAA',
      sources: ['./src/a.ts', null],
      sourcesContent: ['let a = 1;\n', null],
      names: ['alpha'],
    }),
  ],
  [
    JSON.stringify({ mappings: 'KAAK,AAAA;;IAAI', sources: ['c.js'] }),
    JSON.stringify(['AAAA,GAAG;AACA,EAAE', ['b.js'], null, null, 5, 7]),
    JSON.stringify({ mappings: 'AAAAA;AACAC', sources: ['file:///x/a.js'], names: ['n', 'm'] }),
  ],
];

/** Every chain the load tests merge: the hand-written ones and a few generated ones. */
function allChains() {
  const generated = [generatedChain(1, 2, 200), generatedChain(2, 3, 500)];
  generated.push(generatedChain(3, 1, 50));
  return [...handWritten, ...generated];
}

module.exports = { vlq, generatedMapText, generatedChain, ownSourceChain, allChains };
