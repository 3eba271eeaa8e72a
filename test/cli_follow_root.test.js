'use strict';
// zenvora-merge --follow reads only files under its root, each file once: sources and comments
// that lead elsewhere are refused, sources that cannot be read stay original sources, and each
// of them is named once in a warning while the rest of the tree is composed.
const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { runTool, makeFolder, writeTree, mapText, generated } = require('./helpers/cli');

// One segment per line, each with the next source: line i maps to source i.
const oneLinePerSource = (count) =>
  Array.from({ length: count }, (_, i) => (i === 0 ? 'AAAA' : 'ACAA')).join(';');

/** The warnings on standard error, without the tool's prefix. */
function warningsOf(stderr) {
  return stderr
    .split('\n')
    .filter((line) => line.startsWith('zenvora-merge: warning: '))
    .map((line) => line.slice('zenvora-merge: warning: '.length));
}

describe('--follow stays under its root', () => {
  let folder;
  let project;
  const secretMap = mapText({
    mappings: 'AAAA',
    sources: ['secret.ts'],
    sourcesContent: ['TOP SECRET CONTENT'],
  });
  // Each source that app.js.map names, with what must be said about it (once).
  const refused = [
    {
      name: 'a relative path that leaves the root',
      source: '../../outside/secret.js',
      said: /^dist\/app\.js\.map: source "\.\.\/\.\.\/outside\/secret\.js": not read, .*outside\/secret\.js lies outside the root /,
    },
    {
      name: 'an absolute path inside the tree',
      source: () => path.join(folder, 'outside', 'absolute.js'),
      said: /absolute\.js": not read, absolute paths are not followed$/,
    },
    {
      name: 'a system file',
      source: '/etc/passwd',
      said: /^dist\/app\.js\.map: source "\/etc\/passwd": not read, absolute paths are not followed$/,
    },
    {
      name: 'a file: URL',
      source: 'file:///etc/passwd',
      said: /source "file:\/\/\/etc\/passwd": not read, absolute paths are not followed$/,
    },
    {
      name: 'a symbolic link out of the root',
      source: 'link.js',
      said: /^dist\/app\.js\.map: source "link\.js": not read, .*outside\/linked\.js lies outside the root /,
    },
    {
      name: 'a file whose comment leaves the root',
      source: 'escape.js',
      said: /^dist\/escape\.js: sourceMappingURL=\.\.\/\.\.\/outside\/secret\.js\.map: not read, .* lies outside the root /,
    },
  ];
  let sources;

  before(() => {
    folder = makeFolder('cli-root');
    project = path.join(folder, 'project');
    sources = [
      ...refused.map((row) => (typeof row.source === 'function' ? row.source() : row.source)),
      'lib.js',
    ];
    // Every refused source is named a second time, by another map: still one warning each.
    writeTree(folder, {
      'outside/secret.js': generated('secret.js.map', 'secret();'),
      'outside/secret.js.map': secretMap,
      'outside/secret.ts': 'secret',
      'outside/absolute.js': 'absolute',
      'outside/linked.js': 'linked',
      'project/dist/app.js': generated('app.js.map'),
      'project/dist/app.js.map': mapText({ mappings: oneLinePerSource(sources.length), sources }),
      'project/dist/link.js': { link: path.join(folder, 'outside', 'linked.js') },
      'project/dist/escape.js': generated('../../outside/secret.js.map'),
      'project/dist/lib.js': generated('lib.js.map'),
      'project/dist/lib.js.map': mapText({
        mappings: oneLinePerSource(sources.length),
        sources: ['lib.ts', ...sources.slice(0, -1)],
        sourcesContent: ['LIB'],
      }),
      'project/dist/lib.ts': 'lib',
    });
  });
  after(() => fs.rmSync(folder, { recursive: true, force: true }));

  test('refused files are not read, each is named once, and the rest of the tree is composed', () => {
    const result = runTool(['--follow', 'dist/app.js'], { cwd: project });
    assert.equal(result.status, 0, result.stderr);
    const map = JSON.parse(result.stdout);
    assert.ok(!result.stdout.includes('SECRET'), 'nothing of the refused files reaches the map');
    assert.ok(map.sources.includes('dist/lib.ts'), 'lib.js is followed into its map');
    assert.equal(map.sourcesContent[map.sources.indexOf('dist/lib.ts')], 'LIB');
    const warnings = warningsOf(result.stderr);
    for (const { name, said } of refused) {
      assert.equal(
        warnings.filter((line) => said.test(line)).length,
        1,
        `${name}: ${result.stderr}`,
      );
    }
    assert.equal(warnings.length, refused.length, result.stderr);
    assert.match(result.stderr, /a tree of 2 maps/);
  });

  test('--root lets the walk read a wider tree', () => {
    const result = runTool(['--root', folder, '--follow', 'dist/app.js'], { cwd: project });
    assert.equal(result.status, 0, result.stderr);
    assert.ok(result.stdout.includes('TOP SECRET CONTENT'), 'secret.js is followed into its map');
    // Only the absolute paths are still refused.
    assert.deepEqual(
      warningsOf(result.stderr).map((line) => line.replace(/^.*: /, '')),
      Array(3).fill('not read, absolute paths are not followed'),
    );
  });

  const fatal = [
    {
      name: 'a start file outside the root',
      args: ['--follow', '../outside/secret.js'],
      message: /outside\/secret\.js lies outside the root .*project: --root sets another$/,
    },
    {
      name: 'a start file whose comment leaves the root',
      args: ['--follow', 'dist/escape.js'],
      message:
        'dist/escape.js: sourceMappingURL=../../outside/secret.js.map leads outside the root ',
    },
    {
      name: 'a root that does not exist',
      args: ['--root', 'no-such-folder', '--follow', 'dist/app.js'],
      message: 'the root no-such-folder is not a folder: no such file',
    },
  ];
  for (const { name, args, message } of fatal) {
    test(`${name} is an error: nothing could be composed`, () => {
      const result = runTool(args, { cwd: project });
      assert.equal(result.status, 1, result.stderr);
      assert.equal(result.stdout, '');
      if (typeof message === 'string')
        assert.ok(result.stderr.startsWith(`zenvora-merge: ${message}`), result.stderr);
      else assert.match(result.stderr.trimEnd(), message);
      assert.equal(result.stderr.split('\n').length, 2, 'one line');
    });
  }
});

describe('sources that cannot be read stay original sources, with a warning', () => {
  let folder;
  const rows = [
    { name: 'a missing file', source: 'missing.js', said: 'not found, looked for dist/missing.js' },
    {
      name: 'a name too long for stat',
      source: `${'n'.repeat(5000)}.js`,
      said: /cannot look at dist\/n+\.\.\.\(5008 characters\)\.\.\.n+\.js: the name is too long$/,
    },
    {
      name: 'a name with a NUL',
      source: 'nul\u0000.js',
      said: 'cannot look at dist/nul\\x00.js: the name holds a NUL character',
    },
    {
      name: 'a loop of symbolic links',
      source: 'loop.js',
      said: 'cannot look at dist/loop.js: too many symbolic links (a loop)',
    },
    {
      name: 'a file that cannot be read',
      source: 'locked.js',
      said: 'cannot read dist/locked.js: permission denied',
      skip: process.getuid?.() === 0,
    },
    {
      name: "a map's comment that leads to no file",
      source: 'lost.js',
      said: 'dist/lost.js: sourceMappingURL=gone.map: not found, looked for dist/gone.map',
    },
  ];
  const sources = [...rows.map((row) => row.source), 'lib.js'];
  before(() => {
    folder = writeTree(makeFolder('cli-unreadable'), {
      'dist/app.js': generated('app.js.map'),
      'dist/app.js.map': mapText({ mappings: oneLinePerSource(sources.length), sources }),
      'dist/loop.js': { link: 'loop.js' },
      'dist/locked.js': 'locked',
      'dist/lost.js': generated('gone.map'),
      'dist/lib.js': generated('lib.js.map'),
      'dist/lib.js.map': mapText({ mappings: 'AAAA', sources: ['lib.ts'] }),
    });
    fs.chmodSync(path.join(folder, 'dist', 'locked.js'), 0);
  });
  after(() => fs.rmSync(folder, { recursive: true, force: true }));

  let result;
  const run = () => {
    result ??= runTool(['--follow', 'dist/app.js'], { cwd: folder });
    return result;
  };
  for (const { name, source, said, skip } of rows) {
    test(name, { skip: skip && 'root reads every file' }, () => {
      const { status, stdout, stderr } = run();
      assert.equal(status, 0, stderr);
      const map = JSON.parse(stdout);
      assert.ok(map.sources.includes('dist/lib.ts'), 'the rest of the tree is composed');
      const matching = warningsOf(stderr).filter((line) =>
        typeof said === 'string' ? line.endsWith(said) : said.test(line),
      );
      assert.equal(matching.length, 1, stderr);
      // (The remapping module cuts a source name at a NUL, so that one is not looked up.)
      if (!source.includes('\u0000'))
        assert.ok(map.sources.includes(`dist/${source}`), `${source} stays an original source`);
    });
  }

  test('sources relative to another folder: the warning says where it looked, and where the file is', () => {
    // A minifier run from the project folder wrote the source relative to it, not to the map.
    writeTree(folder, {
      'dist/app.min.js': generated('app.min.js.map'),
      'dist/app.min.js.map': mapText({ mappings: 'AAAA', sources: ['dist/app.js'] }),
    });
    const { status, stderr } = runTool(['--follow', 'dist/app.min.js'], { cwd: folder });
    assert.equal(status, 0, stderr);
    assert.deepEqual(warningsOf(stderr), [
      'dist/app.min.js.map: source "dist/app.js": not found, looked for dist/dist/app.js ' +
        "(dist/app.js exists: the map's sources may be relative to another folder)",
    ]);
  });
});
