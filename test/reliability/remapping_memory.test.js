'use strict';
// The remapping entry's native documents under the garbage collector's eye: each one is
// reported to V8 as external memory from `read` until it is released, exactly once, whether the
// walk succeeds or fails halfway, and a failed walk's documents go at once. RSS and address
// space are measured in child processes. Sanitizer runs raise the allowed growth with
// ZV_RELIABILITY_RSS_ALLOWANCE_MIB, as AddressSanitizer holds freed blocks in its quarantine.
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { externalMemory } = require('../helpers/external_memory_probe.js');
const { remapping, native } = require('../helpers/remapping.js');
const { notInWasm } = require('../helpers/build.js');

const child = path.join(__dirname, '..', 'helpers', 'remapping_memory_child.js');
const ALLOWANCE_MIB = Number(process.env.ZV_RELIABILITY_RSS_ALLOWANCE_MIB ?? 0);
const underAsan = () => fs.readFileSync('/proc/self/maps', 'utf8').includes('libasan');

function runChild(...args) {
  const run = spawnSync(process.execPath, [child, ...args], { encoding: 'utf8' });
  assert.equal(run.signal, null, run.stderr);
  assert.equal(run.status, 0, run.stderr);
  return JSON.parse(run.stdout);
}

const map = (mappings, sources = ['a.js']) =>
  JSON.stringify({ version: 3, sources, names: [], mappings });
const large = map(`AAAA${',CAAC'.repeat(200_000)}`);

test(
  'V8 counts each document from read until it is released, once',
  { skip: notInWasm.externalMemory },
  (t) => {
    if (externalMemory() === null) return t.skip('no C compiler for the probe module');
    const start = externalMemory();
    const documents = [native.read(large)[0], native.read(large)[0]];
    const counted = externalMemory() - start;
    // The tape and the unescaped strings: about the text, far from the parser's reservation.
    assert.ok(counted >= large.length && counted < 4 * large.length, `counted ${counted} bytes`);
    native.release(documents);
    assert.equal(externalMemory(), start, 'after release');
    native.release(documents);
    assert.equal(externalMemory(), start, 'after a second release');
    assert.throws(() => native.read('{"mappings":'), /not valid JSON/);
    assert.equal(externalMemory(), start, 'after a text that is no JSON');
  },
);

test(
  'a remapping call leaves only its live result counted, whether its walk fails or not',
  { skip: notInWasm.externalMemory },
  (t) => {
    if (externalMemory() === null) return t.skip('no C compiler for the probe module');
    const start = externalMemory();
    // A content large enough that each result keeps its native texts for toString().
    const content = 'x'.repeat(100_000);
    const tree = (file) =>
      file === 'a.js'
        ? JSON.stringify({
            version: 3,
            sources: ['b.js'],
            sourcesContent: [content],
            names: [],
            mappings: `AAAA${';AACA'.repeat(1000)}`,
          })
        : null;
    const results = Array.from({ length: 5 }, () => remapping(large, tree));
    const live = externalMemory() - start;
    assert.ok(live >= 5 * content.length, `five live results count ${live} bytes`);
    const failures = [
      () => {
        throw new Error('the loader failed');
      },
      (file) => (file === 'a.js' ? map('AAAA', ['b.js']) : '{"mappings":'),
      (file) => (file === 'a.js' ? map('AAAA;ACAA', ['b.js']) : null),
    ];
    for (const loader of failures) {
      for (let i = 0; i < 5; i += 1) assert.throws(() => remapping(large, loader));
      assert.equal(externalMemory() - start, live, String(loader));
    }
    assert.equal(results.length, 5);
  },
);

// Without the accounting RSS grows by about 25 MiB a round, past 2 GiB over the 100 rounds; with
// it, it levels off a few hundred MiB above the first round, wherever the collector runs.
test('dropped results are collected: RSS stays bounded over many calls', () => {
  const drop = runChild('drop', '100');
  assert.ok(
    drop.peakMiB - drop.firstMiB < 1000 + ALLOWANCE_MIB,
    `RSS ${drop.firstMiB.toFixed(0)} -> ${drop.peakMiB.toFixed(0)} MiB`,
  );
  const thrown = runChild('throw', '40');
  assert.ok(
    thrown.peakMiB - thrown.firstMiB < 150 + ALLOWANCE_MIB,
    `RSS ${thrown.firstMiB.toFixed(0)} -> ${thrown.peakMiB.toFixed(0)} MiB`,
  );
});

test('a live document holds about its text, not the parser it was read with', (t) => {
  if (underAsan())
    return t.skip('AddressSanitizer maps address space of its own around each block');
  const { textMiB, perDocumentMiB } = runChild('address');
  assert.ok(
    perDocumentMiB < 3 * textMiB,
    `${perDocumentMiB.toFixed(0)} MiB per ${textMiB.toFixed(0)} MiB text`,
  );
});

test('a loader that gives the input map again fails at once, with the chain, in little memory', () => {
  const { message, peakMiB } = runChild('cycle');
  assert.match(message, /the map it gave it higher up.*: the input map → "a\.js" → "a\.js"$/);
  assert.ok(peakMiB < 300 + ALLOWANCE_MIB, `peak RSS ${peakMiB.toFixed(0)} MiB`);
});

test('an index map whose section starts 2^26 lines down takes memory for its output, not per line', () => {
  const { mappingsLength, peakMiB } = runChild('offset');
  assert.equal(mappingsLength, 2 ** 26 + 4);
  // The output's run of ';' is 64 MiB, read into the JavaScript string it becomes.
  assert.ok(peakMiB < 600 + ALLOWANCE_MIB, `peak RSS ${peakMiB.toFixed(0)} MiB`);
});
