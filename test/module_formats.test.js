'use strict';
// The package loads both with require and with import, through its "exports", from inside the
// repository and from a project that has it in node_modules; both give the same single class.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const root = path.resolve(__dirname, '..');

test('require and import give the same exports: exactly SourceMap', async () => {
  const required = require('zenvora-sourcemap');
  const imported = await import('zenvora-sourcemap');
  assert.deepEqual(Object.keys(required), ['SourceMap']);
  assert.deepEqual(Object.keys(imported), ['SourceMap']);
  assert.equal(imported.SourceMap, required.SourceMap);
  assert.equal(required, require('../index.js'));
});

let consumer;
before(() => {
  consumer = fs.mkdtempSync(path.join(os.tmpdir(), 'zenvora-consumer-'));
  fs.mkdirSync(path.join(consumer, 'node_modules'));
  fs.symlinkSync(root, path.join(consumer, 'node_modules', 'zenvora-sourcemap'), 'dir');
});
after(() => fs.rmSync(consumer, { recursive: true, force: true }));

const EMPTY_DOCUMENT =
  '{"version":3,"mappings":"","names":[],"sources":[],"sourcesContent":[],"file":null}';
const MERGE = `SourceMap.mergeMaps(['{"mappings":""}']).toString()`;
const programs = [
  {
    format: 'CommonJS',
    args: ['-e', `const { SourceMap } = require('zenvora-sourcemap'); console.log(${MERGE});`],
  },
  {
    format: 'ES module',
    args: [
      '--input-type=module',
      '-e',
      `import { SourceMap } from 'zenvora-sourcemap'; console.log(${MERGE});`,
    ],
  },
];
for (const { format, args } of programs) {
  test(`a ${format} program in another project merges through the package`, () => {
    const result = spawnSync(process.execPath, args, { cwd: consumer, encoding: 'utf8' });
    assert.equal(result.status, 0, result.stderr);
    assert.equal(result.stdout, `${EMPTY_DOCUMENT}\n`);
  });
}

test("another project resolves the package's package.json, as tools that read a version do", () => {
  const program = `console.log(require(require.resolve('zenvora-sourcemap/package.json')).version)`;
  const result = spawnSync(process.execPath, ['-e', program], { cwd: consumer, encoding: 'utf8' });
  assert.equal(result.status, 0, result.stderr);
  assert.equal(result.stdout, `${require('../package.json').version}\n`);
});
