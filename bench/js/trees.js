'use strict';
// Trees of maps for the remapping entry: the common real build of many TypeScript files, each
// compiled with its own map, bundled (the bundle's map lists the compiled .js files) and
// minified. A loader over `files` finds each compiled file's map.

const { createRandom } = require('./prng');
const { makeVocabulary, makeSourceFile } = require('./source_files');
const { transpile, bundle, minify } = require('./transforms');
const { mapText, asInput } = require('./map_text');

/** { root, files }: the minified bundle's map text and the other maps by path. */
function compiledBundledMinified({ count = 100, lineCount = 600 } = {}) {
  const random = createRandom(0x5eed0012);
  const vocabulary = makeVocabulary(random, 4000);
  const files = {};
  const compiled = [];
  const compiledPaths = [];
  for (let i = 0; i < count; i++) {
    const stem = `${String(i).padStart(3, '0')}_module`;
    const original = makeSourceFile(random, vocabulary, `${stem}.ts`, lineCount, {
      wide: i % 10 === 0,
    });
    const layout = transpile(random, [original]);
    compiledPaths.push(`src/${stem}.js`);
    files[`src/${stem}.js`] = mapText({
      file: `${stem}.js`,
      lines: layout,
      sources: [`${stem}.ts`],
      sourcesContent: [original.content],
    });
    compiled.push(asInput(layout));
  }
  const bundled = bundle(random, compiled);
  files['bundle.js'] = mapText({ file: 'bundle.js', lines: bundled, sources: compiledPaths });
  const minified = minify(random, asInput(bundled), { lineCount: 4, keep: 0.5 });
  const root = mapText({ file: 'bundle.min.js', lines: minified, sources: ['bundle.js'] });
  return { root, files };
}

/**
 * An index map (`sections`) as a concatenating bundler writes it: one section per compiled file,
 * each the file's own map at the line where the file starts in the bundle, with its contents.
 * `minified` puts a minifier's map on top, whose loader finds the index map as `bundle.js`.
 */
function indexMapBundle({ count = 100, lineCount = 300, minified = false } = {}) {
  const random = createRandom(0x5eed0013);
  const vocabulary = makeVocabulary(random, 4000);
  const sections = [];
  const joined = [];
  for (let i = 0; i < count; i++) {
    const stem = `${String(i).padStart(3, '0')}_module`;
    const original = makeSourceFile(random, vocabulary, `src/${stem}.ts`, lineCount, {
      wide: i % 10 === 0,
    });
    const layout = transpile(random, [original]);
    const text = mapText({
      file: `${stem}.js`,
      lines: layout,
      sources: [original.path],
      sourcesContent: [original.content],
    });
    sections.push({ offset: { line: joined.length, column: 0 }, map: JSON.parse(text) });
    joined.push(...layout.map((tokens) => tokens.map((t) => ({ ...t, source: 0 }))));
  }
  const index = JSON.stringify({ version: 3, file: 'bundle.js', sections });
  if (!minified) return { root: index, files: {} };
  const lines = minify(random, asInput(joined), { lineCount: 4, keep: 0.5 });
  return {
    root: mapText({ file: 'bundle.min.js', lines, sources: ['bundle.js'] }),
    files: { 'bundle.js': index },
  };
}

const TREES = {
  'ts-bundle-minify-tree': compiledBundledMinified,
  'index-map': indexMapBundle,
  'minified-index-map': () => indexMapBundle({ minified: true }),
};
const SMALL_TREES = {
  'ts-bundle-minify-tree': () => compiledBundledMinified({ count: 4, lineCount: 40 }),
  'index-map': () => indexMapBundle({ count: 4, lineCount: 40 }),
  'minified-index-map': () => indexMapBundle({ count: 4, lineCount: 40, minified: true }),
};

module.exports = { TREES, SMALL_TREES };
