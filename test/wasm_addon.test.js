'use strict';
// The WebAssembly build's loader (lib/wasm_addon.js) and how the package picks that build.
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const path = require('node:path');
const { test } = require('node:test');
const { wasmCandidates } = require('../lib/load_addon');
const { loadWasmAddon, guardedTable } = require('../lib/wasm_addon');
const maps = require('./helpers/maps.js');

const root = path.resolve(__dirname, '..');
const [wasmFile] = wasmCandidates(root);
const noWasm =
  wasmFile === undefined && 'no WebAssembly build: cmake --preset wasm, or npm run prebuild';

test('a trap inside the module restores its stack pointer; other errors and results pass as they are', () => {
  let stackPointer = 1000;
  const exports = {
    stackSave: () => stackPointer,
    stackRestore: (value) => {
      stackPointer = value;
    },
  };
  const functions = [
    () => {
      stackPointer -= 64;
      throw new WebAssembly.RuntimeError('unreachable');
    },
    () => {
      stackPointer -= 64;
      throw new TypeError('from JavaScript');
    },
    (a, b) => a + b,
  ];
  const table = guardedTable({ get: (index) => functions[index] }, exports);
  assert.ok(table instanceof WebAssembly.Table);
  assert.throws(() => table.get(0)(), WebAssembly.RuntimeError);
  assert.equal(stackPointer, 1000);
  // A JavaScript exception is one that the module's callback let through on purpose, its stack
  // already unwound by the module itself.
  assert.throws(() => table.get(1)(), TypeError);
  assert.equal(stackPointer, 936);
  assert.equal(table.get(2)(2, 3), 5);
  assert.equal(table.get(2), table.get(2));
});

test(
  'running out of its memory throws "Out of memory", and the module works on',
  { skip: noWasm },
  () => {
    const { SourceMap } = loadWasmAddon(wasmFile, { maximumBytes: 256 * 1024 * 1024 });
    // Every ';' starts a generated line, which costs the engine tens of bytes: far over 256 MiB.
    const large = `{"mappings":"${';'.repeat(10000000)}AAAA","sources":["far.js"]}`;
    for (let round = 0; round < 3; round++) {
      assert.throws(() => SourceMap.mergeMaps([large]), {
        code: 'GenericFailure',
        message: '[Zenvora-SourceMap] Out of memory',
      });
      assert.equal(SourceMap.mergeMaps(maps.texts(maps.bundle)).toString(), maps.bundleDocument);
    }
  },
);

test(
  'texts reach the module and come back as the native build gives them, every code unit kept',
  { skip: noWasm },
  () => {
    const wasm = loadWasmAddon(wasmFile);
    const native = require('../index.js');
    const names = [
      'plain.js',
      'caf\u00e9 \u00ff.js',
      'nul\u0000byte.js',
      'lone \ud800 high.js',
      'lone \udfff low.js',
      'astral \u{1F600}.js',
      '\u2028',
    ];
    const long = 'x'.repeat(100000) + '\u00e9';
    for (const name of [...names, long]) {
      const text = JSON.stringify({
        version: 3,
        sources: [name],
        sourcesContent: [name],
        names: [name],
        mappings: 'AAAAA',
      });
      // Raw in the text, and escaped as JSON writes it (where the readers refuse a lone surrogate).
      for (const input of [
        text,
        text.replace(/\\u(d[89a-f][0-9a-f]{2})/g, (_, hex) =>
          String.fromCharCode(parseInt(hex, 16)),
        ),
      ]) {
        const outcome = ({ SourceMap }) => {
          try {
            const merged = SourceMap.mergeMaps([input, input]);
            return [merged.toString(), merged.toUrl()];
          } catch (error) {
            return error.message;
          }
        };
        assert.deepEqual(outcome(wasm), outcome(native), JSON.stringify(input.slice(0, 60)));
      }
    }
  },
);

test(
  'ZENVORA_FORCE_WASM=1 loads the WebAssembly build, and build-info says which build loaded',
  { skip: noWasm },
  () => {
    const program =
      "const b = require('zenvora-sourcemap/build-info'); console.log(b.kind, b.remapping.kind)";
    const run = (env) =>
      execFileSync(process.execPath, ['-e', program], {
        cwd: root,
        env: { ...process.env, ...env },
        encoding: 'utf8',
      }).trim();
    assert.equal(run({ ZENVORA_FORCE_WASM: '1' }), 'wasm wasm');
    assert.equal(run({ ZENVORA_FORCE_WASM: '' }), 'native native');
  },
);
