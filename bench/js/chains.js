'use strict';
// The benchmark cases: realistic chains of maps, each as an array of JSON texts listed the last
// transformation first (the order both modules take). Every case is built from a fixed seed.

const { createRandom } = require('./prng');
const { makeVocabulary, makeSourceFile } = require('./source_files');
const { transpile, bundle, minify, shiftColumns } = require('./transforms');
const { mapText, asInput } = require('./map_text');

function makeSources(random, { count, lineCount, extension, wideEvery = 0 }) {
  const vocabulary = makeVocabulary(random, 4000);
  const files = [];
  for (let i = 0; i < count; i++) {
    const path = `src/${String(i).padStart(3, '0')}_module.${extension}`;
    const wide = wideEvery > 0 && i % wideEvery === 0;
    files.push(makeSourceFile(random, vocabulary, path, lineCount, { wide }));
  }
  return files;
}

/** The map of `file`, made from `files` into `lines`, with the files' contents. */
function sourceFilesText(file, files, lines) {
  return mapText({
    file,
    lines,
    sources: files.map((f) => f.path),
    sourcesContent: files.map((f) => f.content),
  });
}

/** The map of a step that made `file` from the one file `source`. */
const stepText = (file, lines, source) => mapText({ file, lines, sources: [source] });

const bundleText = (files, bundled) => sourceFilesText('bundle.js', files, bundled);
const transpileText = (files, transpiled) => sourceFilesText('out.js', files, transpiled);

/**
 * A bundler's map over 100 sources with their contents (some holding text above U+00FF) and a
 * minifier's map of the bundle on a few very long lines.
 */
function bundleThenMinify({ count = 100, lineCount = 600 } = {}) {
  const random = createRandom(0x5eed0001);
  const files = makeSources(random, { count, lineCount, extension: 'js', wideEvery: 10 });
  const bundled = bundle(random, files);
  const minified = minify(random, asInput(bundled), { lineCount: 4, keep: 0.5 });
  return {
    name: 'bundle-then-minify',
    texts: [stepText('bundle.min.js', minified, 'bundle.js'), bundleText(files, bundled)],
  };
}

/** The bundle of bundle-then-minify under two minifiers, one after the other. */
function bundleTwoMinifiers({ count = 100, lineCount = 600 } = {}) {
  const random = createRandom(0x5eed0004);
  const files = makeSources(random, { count, lineCount, extension: 'js', wideEvery: 10 });
  const bundled = bundle(random, files);
  const minified = minify(random, asInput(bundled), { lineCount: 4, keep: 0.5 });
  const again = minify(random, asInput(minified), { lineCount: 2, keep: 0.9 });
  const texts = [
    stepText('bundle.min.min.js', again, 'bundle.min.js'),
    stepText('bundle.min.js', minified, 'bundle.js'),
    bundleText(files, bundled),
  ];
  return { name: 'two-minifiers', texts };
}

/** The three-step chain at a size whose input texts add up to about `megabytes`. */
function sizedThreeStep(name, { count, lineCount }) {
  return () => ({ ...threeStep({ count, lineCount }), name });
}

function threeStepLayouts({ count = 100, lineCount = 600 } = {}) {
  const random = createRandom(0x5eed0002);
  const files = makeSources(random, { count, lineCount, extension: 'ts' });
  const transpiled = transpile(random, files);
  const bundled = bundle(random, [asInput(transpiled)]);
  const minified = minify(random, asInput(bundled), { lineCount: 4, keep: 0.5 });
  return { files, transpiled, bundled, minified };
}

/** A TypeScript compile of 100 files into one, a bundle of that file, and a minify of the bundle. */
function threeStep(size) {
  const { files, transpiled, bundled, minified } = threeStepLayouts(size);
  return {
    name: 'three-step',
    texts: [
      stepText('bundle.min.js', minified, 'bundle.js'),
      stepText('bundle.js', bundled, 'out.js'),
      transpileText(files, transpiled),
    ],
  };
}

/** 32 maps of about 1 MB each: a bundle of 8 files, then 31 light rewrites of the result. */
function chain32({ count = 8, lineCount = 2400, steps = 32 } = {}) {
  const random = createRandom(0x5eed0003);
  const files = makeSources(random, { count, lineCount, extension: 'js' });
  let layout = bundle(random, files, { indent: 0 });
  const texts = [mapText({ file: 'step00.js', lines: layout, sources: files.map((f) => f.path) })];
  for (let step = 1; step < steps; step++) {
    const name = (i) => `step${String(i).padStart(2, '0')}.js`;
    layout = shiftColumns(random, asInput(layout));
    texts.push(stepText(name(step), layout, name(step - 1)));
  }
  return { name: 'chain-32', texts: texts.reverse() };
}

/** The compile map of the three-step chain alone: read and written back, nothing composed. */
function singleMap(size) {
  const { files, transpiled } = threeStepLayouts(size);
  return { name: 'single-map', texts: [transpileText(files, transpiled)] };
}

const CASES = {
  'bundle-then-minify': bundleThenMinify,
  'two-minifiers': bundleTwoMinifiers,
  'three-step': threeStep,
  'chain-32': chain32,
  'single-map': singleMap,
  'chain-8MB': sizedThreeStep('chain-8MB', { count: 60, lineCount: 560 }),
  'chain-4MB': sizedThreeStep('chain-4MB', { count: 40, lineCount: 400 }),
  'chain-1MB': sizedThreeStep('chain-1MB', { count: 10, lineCount: 340 }),
  'chain-0.1MB': sizedThreeStep('chain-0.1MB', { count: 3, lineCount: 95 }),
};

/** Small chains of the same shapes, for checking that both contenders agree. */
const SMALL_CASES = {
  'bundle-then-minify': () => bundleThenMinify({ count: 4, lineCount: 40 }),
  'three-step': () => threeStep({ count: 4, lineCount: 40 }),
  'chain-32': () => chain32({ count: 2, lineCount: 30, steps: 6 }),
};

module.exports = { CASES, SMALL_CASES };
