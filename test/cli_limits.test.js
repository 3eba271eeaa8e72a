'use strict';
// zenvora-merge at the edges of its output: a reader that goes away (EPIPE) ends the run quietly,
// an output past V8's string limit is written in pieces where it can be and is one line of error
// where it cannot. ZV_RELIABILITY_FULL=1 adds a 410 MiB map written as a data: URL.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { bin, runTool, makeFolder, writeTree, mapText, generated } = require('./helpers/cli');

const FULL = process.env.ZV_RELIABILITY_FULL === '1';
const URL_PREFIX = 'data:application/json;charset=utf-8;base64,';

let folder;
before(() => {
  folder = makeFolder('cli-limits');
});
after(() => fs.rmSync(folder, { recursive: true, force: true }));

/** A map of one line of `bytes` bytes of mappings, each segment a column further. */
function longMap(bytes) {
  return mapText({
    mappings: `AAAA${',CAAC'.repeat(Math.floor((bytes - 4) / 5))}`,
    sources: ['a.js'],
  });
}

/**
 * Bytes of output that the reader cannot all have been given when it goes away: 4 MiB past twice
 * the kernel's send buffer of the socket between the two processes (its default size, which a
 * machine may have raised). A tool that could write it all at once would end with 0.
 */
function outputBytes() {
  let sendBuffer = 0;
  try {
    sendBuffer = Number(fs.readFileSync('/proc/sys/net/core/wmem_default', 'utf8')) || 0;
  } catch {
    // Not Linux: the default buffers are far below 4 MiB.
  }
  return 2 * sendBuffer + (4 << 20);
}

/**
 * Runs the tool with `args`, and closes its standard output: at once when `early` is 'at once',
 * else once the first piece of it has been read (as head does).
 */
function runAndClose(args, cwd, early) {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [bin, ...args], {
      cwd,
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let stderr = '';
    let first = '';
    child.stderr.on('data', (chunk) => {
      stderr += chunk;
    });
    if (early === 'at once') child.stdout.destroy();
    else {
      child.stdout.once('data', (chunk) => {
        first = String(chunk);
        child.stdout.destroy();
      });
    }
    child.on('error', reject);
    child.on('close', (status) => resolve({ status, stderr, first }));
  });
}

const closedPipeCases = [
  { args: ['big.map'], early: 'after a piece', starts: '{"version":3,' },
  { args: ['--url', 'big.map'], early: 'after a piece', starts: 'data:' },
  { args: ['-q', '--follow', 'big.js'], early: 'after a piece', starts: '{"version":3,' },
  // Closed before the tool writes: its first write fails at once rather than when it completes.
  { args: ['-q', '--follow', 'big.js'], early: 'at once', starts: '' },
];
for (const { args, early, starts } of closedPipeCases) {
  test(`zenvora-merge ${args.join(' ')}, output closed ${early}: the run ends quietly with 1`, async () => {
    writeTree(folder, {
      'big.map': longMap(outputBytes()),
      'big.js': generated('big.map'),
      'a.js': 'a();',
    });
    const { status, stderr, first } = await runAndClose(args, folder, early);
    assert.ok(first.startsWith(starts), first.slice(0, 40));
    assert.equal(status, 1, stderr);
    assert.equal(stderr.replace('zenvora-merge: a tree of 1 map, 1 original source\n', ''), '');
  });
}

test('a composed map longer than a JavaScript string is one line of error', () => {
  // 90 MiB of a control character, each written as six characters of escape in sourcesContent.
  writeTree(folder, {
    'wide.js': generated('wide.js.map'),
    'wide.js.map': mapText({ mappings: 'AAAA', sources: ['wide.txt'] }),
  });
  fs.writeFileSync(path.join(folder, 'wide.txt'), Buffer.alloc(90 << 20, 1));
  const result = runTool(['-q', '--sources-content', '--follow', 'wide.js', '-o', 'wide.out'], {
    cwd: folder,
  });
  assert.equal(result.status, 1);
  assert.equal(
    result.stderr,
    'zenvora-merge: a tree of 1 map, 1 original source\n' +
      'zenvora-merge: the composed map is longer than one JavaScript string can be (2^29 - 24 characters); ' +
      'without its sources content (--exclude-content) it may fit\n',
  );
  assert.ok(!fs.existsSync(path.join(folder, 'wide.out')));
});

test(
  'a 410 MiB map is written as a data: URL longer than a JavaScript string',
  { skip: !FULL && 'ZV_RELIABILITY_FULL=1' },
  () => {
    const mapFile = path.join(folder, 'huge.map');
    const text = longMap(410 << 20);
    fs.writeFileSync(mapFile, text);
    // A single map is written back as it was read, in the module's layout.
    const documentLength =
      '{"version":3,"mappings":"","names":[],"sources":["a.js"],"sourcesContent":[],"file":null}'
        .length + JSON.parse(text).mappings.length;
    const result = runTool(['--url', 'huge.map', '-o', 'huge.url'], { cwd: folder });
    assert.equal(result.status, 0, result.stderr);
    assert.equal(result.stderr, '');
    const url = path.join(folder, 'huge.url');
    const expectedLength = URL_PREFIX.length + Math.ceil(documentLength / 3) * 4;
    assert.equal(fs.statSync(url).size, expectedLength);
    // The start and the end of the URL decode to the start and the end of the map's document.
    const fd = fs.openSync(url, 'r');
    const head = Buffer.alloc(URL_PREFIX.length + 4000);
    fs.readSync(fd, head, 0, head.length, 0);
    const tail = Buffer.alloc(4000);
    fs.readSync(fd, tail, 0, tail.length, expectedLength - tail.length);
    fs.closeSync(fd);
    fs.rmSync(url);
    fs.rmSync(mapFile);
    assert.equal(head.subarray(0, URL_PREFIX.length).toString(), URL_PREFIX);
    const start = Buffer.from(head.subarray(URL_PREFIX.length).toString(), 'base64').toString();
    assert.ok(start.startsWith('{"version":3,"mappings":"AAAA,CAAC,CAAC'), start.slice(0, 40));
    const end = Buffer.from(tail.toString(), 'base64').toString();
    assert.ok(
      end.endsWith(',CAAC","names":[],"sources":["a.js"],"sourcesContent":[],"file":null}'),
      end.slice(-80),
    );
  },
);
