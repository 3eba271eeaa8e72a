'use strict';
// Running out of memory inside mergeMaps, in a child process whose address space is limited with
// `ulimit -v` to what it uses after start-up plus 1 GiB: each input needs several times that
// (50 million lines; 20 million sources), so the merge fails with our error, and the process
// then merges normally. AddressSanitizer reserves terabytes of address space for its shadow
// memory, so these runs are skipped under it. The WebAssembly build's limit is instead its
// memory's maximum, which the child is given (512 MiB); an address-space limit would only keep V8
// from reserving that memory.
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { SourceMap } = require('../helpers/addon.js');
const { wasm } = require('../helpers/build.js');

const child = path.join(__dirname, '..', 'helpers', 'out_of_memory_child.js');
const HEADROOM_KIB = 1024 * 1024;

function skipReason() {
  if (wasm) return null;
  if (!fs.existsSync('/proc/self/status')) return 'needs /proc to measure the address space';
  if (fs.readFileSync('/proc/self/maps', 'utf8').includes('libasan')) {
    return 'AddressSanitizer reserves more address space than any limit would leave';
  }
  return null;
}

/** Runs the child script with `args`, under `limitKib` of address space when given. */
function runChild(args, limitKib) {
  const command = limitKib ? `ulimit -v ${limitKib} && exec "$0" "$@"` : 'exec "$0" "$@"';
  const env = wasm ? { ...process.env, ZENVORA_WASM_MAXIMUM_MIB: '512' } : process.env;
  return spawnSync('sh', ['-c', command, process.execPath, child, ...args], {
    encoding: 'utf8',
    env,
  });
}

/** The address-space limit for the runs: what a child uses after start-up, plus the headroom. */
function childLimitKib() {
  if (wasm) return null;
  const baseline = runChild(['baseline']);
  assert.equal(baseline.status, 0, baseline.stderr);
  return Number(baseline.stdout) + HEADROOM_KIB;
}

test('running out of memory in mergeMaps throws, and the process carries on', (t) => {
  const reason = skipReason();
  if (reason) return t.skip(reason);
  const limit = childLimitKib();
  const small = JSON.stringify({ mappings: 'AAAA', sources: ['small.js'] });
  const after = SourceMap.mergeMaps([small, small]).toString();

  const cases = [
    ['lines', '50000000', 'single'],
    ['lines', '50000000', 'pool'],
    ['sources', '20000000', 'single'],
    ['sources', '20000000', 'pool'],
  ];
  for (const args of cases) {
    const run = runChild(args, limit);
    const name = args.join(' ');
    assert.equal(run.signal, null, `${name}: ${run.stderr}`);
    assert.equal(run.status, 0, `${name}: ${run.stderr}`);
    const outcome = JSON.parse(run.stdout);
    assert.deepEqual(
      outcome.large,
      { code: 'GenericFailure', message: '[Zenvora-SourceMap] Out of memory' },
      name,
    );
    assert.equal(outcome.after, after, name);
  }
});

test('running out of memory in the remapping entry throws, and the process carries on', (t) => {
  const reason = skipReason();
  if (reason) return t.skip(reason);
  const limit = childLimitKib();
  const cases = [
    ['lines', '50000000', 'remapping'],
    ['sources', '20000000', 'remapping'],
    ['text', '100000000', 'remapping'],
  ];
  for (const args of cases) {
    const run = runChild(args, limit);
    const name = args.join(' ');
    assert.equal(run.signal, null, `${name}: ${run.stderr}`);
    assert.equal(run.status, 0, `${name}: ${run.stderr}`);
    const outcome = JSON.parse(run.stdout);
    assert.deepEqual(
      outcome.large,
      { code: 'GenericFailure', message: '[Zenvora-SourceMap] Out of memory' },
      name,
    );
    assert.equal(
      outcome.after,
      '{"version":3,"mappings":"AAAA","names":[],"ignoreList":[],"sources":["small.js"],"sourcesContent":[null]}',
      name,
    );
  }
});
