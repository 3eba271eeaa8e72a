'use strict';
// A real multi-file build: three TypeScript files compiled one by one, each with its own map,
// bundled by rollup (whose map lists the compiled .js files) and minified by terser. The tree of
// maps is composed through the remapping entry and checked against @jridgewell/remapping, at
// known positions with @jridgewell/trace-mapping, and through zenvora-merge --follow.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const ts = require('typescript');
const { rollup } = require('rollup');
const { minify } = require('terser');
const { TraceMap, originalPositionFor } = require('@jridgewell/trace-mapping');
const { remapBoth } = require('../helpers/remapping_peer');

const SOURCES = {
  'math.ts': [
    'export function hypot(a: number, b: number): number {',
    '  const squares: number = a * a + b * b;',
    '  return Math.sqrt(squares);',
    '}',
  ],
  'greet.ts': [
    'export interface Person { name: string }',
    'export function greet(person: Person): string {',
    '  return "Hello, " + person.name.toUpperCase();',
    '}',
  ],
  'main.ts': [
    "import { hypot } from './math.js';",
    "import { greet } from './greet.js';",
    '',
    'const distance: number = hypot(3, 4);',
    "console.log(greet({ name: 'world' }), distance.toFixed(2));",
  ],
};

let dir;
let dist;
const files = {};
let minifiedCode;

before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zenvora-real-build-'));
  const src = path.join(dir, 'src');
  dist = path.join(dir, 'dist');
  fs.mkdirSync(src);
  fs.mkdirSync(dist);
  for (const [name, lines] of Object.entries(SOURCES)) {
    const source = `${lines.join('\n')}\n`;
    fs.writeFileSync(path.join(src, name), source);
    const compiled = ts.transpileModule(source, {
      fileName: name,
      compilerOptions: {
        module: ts.ModuleKind.ESNext,
        target: ts.ScriptTarget.ES2020,
        sourceMap: true,
        inlineSources: true,
      },
    });
    const js = name.replace(/\.ts$/, '.js');
    fs.writeFileSync(path.join(src, js), compiled.outputText);
    fs.writeFileSync(path.join(src, `${js}.map`), compiled.sourceMapText);
  }
  const bundle = await rollup({ input: path.join(src, 'main.js'), logLevel: 'silent' });
  await bundle.write({ file: path.join(dist, 'bundle.js'), format: 'es', sourcemap: true });
  await bundle.close();
  const bundled = fs.readFileSync(path.join(dist, 'bundle.js'), 'utf8');
  const minified = await minify(
    { 'bundle.js': bundled },
    {
      sourceMap: { filename: 'bundle.min.js', url: 'bundle.min.js.map' },
      mangle: true,
      compress: true,
    },
  );
  minifiedCode = minified.code;
  fs.writeFileSync(path.join(dist, 'bundle.min.js'), minified.code);
  fs.writeFileSync(path.join(dist, 'bundle.min.js.map'), minified.map);
  // The loader's view: every map by the path its importer's sources give, relative to dist.
  files['bundle.js'] = fs.readFileSync(path.join(dist, 'bundle.js.map'), 'utf8');
  for (const js of ['main.js', 'math.js', 'greet.js']) {
    files[`../src/${js}`] = fs.readFileSync(path.join(src, `${js}.map`), 'utf8');
  }
});
after(() => fs.rmSync(dir, { recursive: true, force: true }));

function composed() {
  const input = fs.readFileSync(path.join(dist, 'bundle.min.js.map'), 'utf8');
  return remapBoth({ input, files }).ours;
}

test('the bundle map lists the compiled files, and the tree composes as the peer composes it', () => {
  assert.deepEqual(JSON.parse(files['bundle.js']).sources.sort(), [
    '../src/greet.js',
    '../src/main.js',
    '../src/math.js',
  ]);
  const map = composed();
  assert.deepEqual([...map.sources].sort(), [
    '../src/greet.ts',
    '../src/main.ts',
    '../src/math.ts',
  ]);
  assert.equal(
    map.sourcesContent[map.sources.indexOf('../src/math.ts')],
    `${SOURCES['math.ts'].join('\n')}\n`,
  );
});

/** The generated line (1-based) and column of the first `text` in the minified code. */
function generatedPosition(text) {
  const index = minifiedCode.indexOf(text);
  assert.ok(index >= 0, `${text} is in the minified code`);
  const before = minifiedCode.slice(0, index).split('\n');
  return { line: before.length, column: before[before.length - 1].length };
}

test('known positions lead back to the TypeScript files', () => {
  const tracer = new TraceMap(composed().toString());
  const known = [
    { text: 'Math.sqrt', source: '../src/math.ts', line: 3, column: 9 },
    { text: '"Hello, "', source: '../src/greet.ts', line: 3, column: 9 },
    { text: 'toUpperCase', source: '../src/greet.ts', line: 3, column: 33 },
    { text: 'console.log', source: '../src/main.ts', line: 5, column: 0 },
  ];
  for (const { text, source, line, column } of known) {
    const found = originalPositionFor(tracer, generatedPosition(text));
    assert.deepEqual(
      { source: found.source, line: found.line, column: found.column },
      { source, line, column },
      text,
    );
  }
});

test('zenvora-merge --follow composes the same tree from the minified file', () => {
  const output = path.join(dist, 'followed.map');
  const bin = path.join(__dirname, '..', '..', 'bin', 'zenvora_merge.js');
  const result = spawnSync(
    process.execPath,
    [bin, '--follow', path.join(dist, 'bundle.min.js'), '-o', output],
    { cwd: dir, encoding: 'utf8' },
  );
  assert.equal(result.status, 0, result.stderr);
  assert.match(result.stderr, /a tree of 5 maps/);
  assert.equal(fs.readFileSync(output, 'utf8'), composed().toString());
});
