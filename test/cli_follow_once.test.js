'use strict';
// zenvora-merge --follow reads each file once and follows each map once per run, however many
// maps name it: a tree whose branches share their maps costs its files, not its paths.
const { test, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { runTool, makeFolder, writeTree, mapText, generated } = require('./helpers/cli');

const folder = makeFolder('cli-once');
after(() => fs.rmSync(folder, { recursive: true, force: true }));

/**
 * A diamond-shaped tree of `depth` generated files: each file's map names the next file twice,
 * so that the tree has 2^depth paths through `depth` maps; the last file is the original.
 */
function diamond(name, depth) {
  const dir = path.join(folder, name);
  const files = {};
  for (let i = 0; i < depth; i += 1) {
    files[`f${i}.js`] = generated(`f${i}.js.map`);
    files[`f${i}.js.map`] = mapText({
      mappings: 'AAAA,CCAA',
      sources: [`f${i + 1}.js`, `f${i + 1}.js`],
    });
  }
  files[`f${depth}.js`] = 'original();\n';
  return writeTree(dir, files);
}

test('a diamond of 40 maps (2^40 paths) is composed with each file read once', () => {
  const depth = 40;
  const dir = diamond('diamond', depth);
  const reads = path.join(folder, 'reads.json');
  const result = runTool(['--follow', 'f0.js'], {
    cwd: dir,
    nodeOptions: ['--require', path.join(__dirname, 'helpers', 'count_reads.js')],
    env: { ZV_READS_FILE: reads },
    // Walking every path would take years; the walk of each map once takes well under a second.
    timeout: 60_000,
  });
  assert.equal(result.status, 0, result.stderr);
  assert.deepEqual(JSON.parse(result.stdout).sources, [`f${depth}.js`]);
  const counts = new Map(
    JSON.parse(fs.readFileSync(reads, 'utf8')).filter(([file]) =>
      file.startsWith(fs.realpathSync(dir)),
    ),
  );
  assert.equal(counts.size, 2 * depth + 1, 'every file and every map is read');
  for (const [file, count] of counts) assert.equal(count, 1, path.basename(file));

  // Each map is listed once with its maps; the second way to it is one line, marked shared.
  const tree = result.stderr.split('\n').slice(1, -1);
  assert.equal(
    result.stderr.split('\n')[0],
    `zenvora-merge: a tree of ${depth} maps, 1 original source:`,
  );
  assert.equal(tree.length, 2 * depth - 1);
  assert.equal(tree.filter((line) => line.endsWith('(shared, listed above)')).length, depth - 1);
});
