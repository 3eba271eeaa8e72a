'use strict';
// Small input maps and the documents that merging them must give, worked out by hand from the
// VLQ segments noted beside each mappings text.

// bundle.js -> src/a.js, src/b.js
//   line 0: col 0 -> a.js 0:0 name a; col 10 -> b.js 0:4 name b
//   line 1: col 2 -> b.js 3:1
const bundle = {
  mappings: 'AAAAA,UCAIC;EAGH',
  sources: ['src/a.js', 'src/b.js'],
  sourcesContent: ['let a = 1;', 'let b = 2;'],
  names: ['a', 'b'],
};

// min.js -> bundle.js
//   line 0: col 0 -> 0:0 name x (exact match); col 5 -> 0:12 (after the last entry of line 0:
//           takes that last entry); col 9 -> 1:0 (before the first entry of line 1: takes it);
//           col 12 -> 5:0 (no such line: loses its original); col 14 -> generated only
//   line 1: col 3 -> 0:10 name x (exact match; the name found there replaces x)
const minified = {
  mappings: 'AAAAA,KAAY,IACZ,GAIA,E;GALUA',
  sources: ['bundle.js'],
  names: ['x'],
};

const bundleDocument =
  '{"version":3,"mappings":"AAAAA,UCAIC;EAGH","names":["a","b"],' +
  '"sources":["src/a.js","src/b.js"],"sourcesContent":["let a = 1;","let b = 2;"],"file":null}';

// min.js -> src/*: sources and names of min.js first, then those bundle.js brings; bundle.js
// has no content, so its slot is the empty filler before the contents of a.js and b.js.
const minifiedThroughBundleDocument =
  '{"version":3,"mappings":"ACAAC,KCAIC,IAGH,G,E;GAHGA","names":["x","a","b"],' +
  '"sources":["bundle.js","src/a.js","src/b.js"],' +
  '"sourcesContent":["","let a = 1;","let b = 2;"],"file":null}';

// A three-step chain: final.js -> step2.js -> step1.js -> orig.ts
//   orig:  step1.js line 0: col 0 -> orig.ts 0:0; col 6 -> orig.ts 0:6 name o
//   step2: step2.js line 0: col 0 -> step1.js 0:0; line 1: col 4 -> step1.js 0:7
//   final: final.js line 0: col 0 -> step2.js 1:4; col 3 -> step2.js 0:0
// step2.js 1:4 -> step1.js 0:7 -> (after the last entry) orig.ts 0:6 name o
const chain = {
  final: { mappings: 'AACI,GADJ', sources: ['step2.js'] },
  step2: { mappings: 'AAAA;IAAO', sources: ['step1.js'] },
  orig: {
    mappings: 'AAAA,MAAMA',
    sources: ['orig.ts'],
    sourcesContent: ['const o = 0;'],
    names: ['o'],
  },
};

const chainDocument =
  '{"version":3,"mappings":"AEAMA,GAAN","names":["o"],' +
  '"sources":["step2.js","step1.js","orig.ts"],' +
  '"sourcesContent":["","","const o = 0;"],"file":null}';

const emptyDocument =
  '{"version":3,"mappings":"","names":[],"sources":[],"sourcesContent":[],"file":null}';

const dataUrlPrefix = 'data:application/json;charset=utf-8;base64,';

/** The JSON texts of `maps`, as mergeMaps takes them. */
function texts(...maps) {
  return maps.map((map) => (typeof map === 'string' ? map : JSON.stringify(map)));
}

module.exports = {
  bundle,
  minified,
  bundleDocument,
  minifiedThroughBundleDocument,
  chain,
  chainDocument,
  emptyDocument,
  dataUrlPrefix,
  texts,
};
