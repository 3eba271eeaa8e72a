'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { once } = require('node:events');
const { types } = require('node:util');
const { Worker } = require('node:worker_threads');
const { SourceMap } = require('./helpers/addon.js');
const { notInWasm, wasm } = require('./helpers/build.js');
const foreignAddon = require('./helpers/foreign_addon.js');
const maps = require('./helpers/maps.js');
const { recordlessInstance } = require('./helpers/receivers.js');

const { bundle, minified, texts } = maps;
const payloadTag = 0x4b506379d40565c5n;
const notOurs = 'External value does not hold a wrapped object of the `SourceMap` type';

test('an adopted external gives an equal, independent copy', () => {
  const source = SourceMap.mergeMaps(texts(minified, bundle));
  const external = source.toExternalSourcemap();
  // emnapi's external values are plain objects to V8.
  if (!wasm) assert.ok(types.isExternal(external));
  const copy = SourceMap.newFromExternalSourcemap(external);
  assert.ok(copy instanceof SourceMap);
  assert.notEqual(copy, source);
  assert.equal(copy.toString(), maps.minifiedThroughBundleDocument);
  assert.equal(copy.toUrl(), source.toUrl());
  assert.equal(source.toString(), maps.minifiedThroughBundleDocument);
  // Adopting again after both were used still copies the same map.
  const again = SourceMap.newFromExternalSourcemap(external);
  assert.equal(again.toString(), maps.minifiedThroughBundleDocument);
});

test('each call makes a new external value, and every one adopts to an equal copy', () => {
  const source = SourceMap.mergeMaps(texts(bundle));
  const first = source.toExternalSourcemap();
  const second = source.toExternalSourcemap();
  assert.notEqual(first, second);
  for (const external of [first, second]) {
    assert.equal(SourceMap.newFromExternalSourcemap(external).toString(), maps.bundleDocument);
  }
});

test('an external adopted after its instance was collected gives an equal copy', () => {
  const script = path.join(__dirname, 'helpers', 'adopt_after_collection.js');
  const child = spawnSync(process.execPath, ['--expose-gc', script], { encoding: 'utf8' });
  assert.equal(child.signal, null, child.stderr);
  assert.equal(child.status, 0, child.stderr);
  assert.deepEqual(JSON.parse(child.stdout), { collected: true, equal: true });
});

test('values that are not external values are refused', () => {
  const instance = SourceMap.mergeMaps(texts(bundle));
  for (const argument of [1, 'external', {}, null, undefined, [], instance]) {
    assert.throws(() => SourceMap.newFromExternalSourcemap(argument), {
      code: 'InvalidArg',
      message: 'Failed to get external value',
    });
  }
  assert.throws(() => SourceMap.newFromExternalSourcemap(), {
    code: 'InvalidArg',
    message: 'Failed to get external value',
  });
});

test(
  'external values of other native code are refused without reading their data',
  { skip: notInWasm.foreign },
  (t) => {
    const foreign = foreignAddon.load();
    if (!foreign) return t.skip('no C compiler to build the foreign module');
    const source = SourceMap.mergeMaps(texts(bundle));
    // Other native code can read the payload of one of ours, but a copy of it is not ours.
    const [tag, target] = foreign.payloadOf(source.toExternalSourcemap());
    assert.equal(tag, payloadTag);
    assert.notEqual(target, 0n);
    const externals = [
      { name: 'another tag', value: foreign.externalWithPayload(payloadTag ^ 1n, 0x1000n) },
      { name: 'zero target', value: foreign.externalWithPayload(payloadTag, 0n) },
      { name: 'null data', value: foreign.externalWithNullData() },
      { name: 'a small integer as data', value: foreign.externalAt(42n) },
      { name: 'an address past the end of memory', value: foreign.externalAt(0xfffffffffffff000n) },
      { name: 'a one-byte block', value: foreign.externalWithBytes(1) },
      { name: 'a copy of a live payload', value: foreign.externalWithPayload(tag, target) },
    ];
    for (const { name, value } of externals) {
      assert.throws(
        () => SourceMap.newFromExternalSourcemap(value),
        (error) => {
          assert.equal(error.code, 'InvalidArg', name);
          assert.equal(error.message, notOurs, name);
          return true;
        },
      );
    }
    assert.equal(source.toString(), maps.bundleDocument);
  },
);

test(
  'a payload of ours is taken only in the environment that made it',
  { skip: notInWasm.foreign },
  async (t) => {
    const foreign = foreignAddon.load();
    if (!foreign) return t.skip('no C compiler to build the foreign module');
    // Other native code may pass our payload's address on in an external of its own.
    const own = SourceMap.mergeMaps(texts(bundle)).toExternalSourcemap();
    const passedOn = foreign.externalAt(foreign.dataOf(own));
    assert.equal(SourceMap.newFromExternalSourcemap(passedOn).toString(), maps.bundleDocument);

    // A worker's record may be changed by its own thread at any moment: its payload is refused.
    const worker = new Worker(
      `const { parentPort, workerData } = require('node:worker_threads');
     const { SourceMap } = require(workerData.addon);
     const foreign = require(workerData.foreign).load();
     const external = SourceMap.mergeMaps(workerData.texts).toExternalSourcemap();
     parentPort.postMessage(foreign.dataOf(external));
     parentPort.once('message', () => { external; parentPort.close(); });`,
      {
        eval: true,
        workerData: {
          addon: require.resolve('./helpers/addon.js'),
          foreign: require.resolve('./helpers/foreign_addon.js'),
          texts: texts(bundle),
        },
      },
    );
    try {
      const [address] = await once(worker, 'message');
      assert.throws(() => SourceMap.newFromExternalSourcemap(foreign.externalAt(address)), {
        code: 'InvalidArg',
        message: notOurs,
      });
      worker.postMessage('done');
      await once(worker, 'exit');
    } finally {
      await worker.terminate();
    }
  },
);

test('toExternalSourcemap refuses a class object without a record', () => {
  assert.throws(() => recordlessInstance().toExternalSourcemap(), {
    code: 'InvalidArg',
    message: 'Failed to unwrap shared reference of `SourceMap` type from napi value',
  });
  // V8 refuses a native method's foreign receiver; the WebAssembly build's method refuses it.
  assert.throws(
    () => SourceMap.prototype.toExternalSourcemap.call({}),
    wasm ? { code: 'InvalidArg' } : TypeError,
  );
});
