'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { SourceMap } = require('./helpers/addon.js');
const { notInWasm } = require('./helpers/build.js');
const foreignAddon = require('./helpers/foreign_addon.js');
const { bundle, bundleDocument, texts } = require('./helpers/maps.js');
const { recordlessInstance } = require('./helpers/receivers.js');

const sharedText = 'Failed to unwrap shared reference of `SourceMap` type from napi value';
const exclusiveText = 'Failed to unwrap exclusive reference of `SourceMap` type from napi value';

const instanceMethods = [
  { name: 'toComment', message: sharedText },
  { name: 'toExternalSourcemap', message: sharedText },
  { name: 'toMap', message: exclusiveText },
  { name: 'toString', message: exclusiveText },
  { name: 'toUrl', message: exclusiveText },
];

/** Checks that `call` throws a plain Error with this code and message. */
function throwsNodeApiError(call, code, message) {
  assert.throws(call, (error) => {
    assert.equal(Object.getPrototypeOf(error), Error.prototype);
    assert.equal(typeof error.code, 'string');
    assert.equal(error.code, code);
    assert.equal(error.message, message);
    return true;
  });
}

test('instance methods refuse a class object without a record, with the access text', () => {
  const receiver = recordlessInstance();
  assert.ok(receiver instanceof SourceMap);
  for (const { name, message } of instanceMethods) {
    throwsNodeApiError(() => SourceMap.prototype[name].call(receiver), 'InvalidArg', message);
  }
  // A record-less object stays so; a later static call works normally.
  throwsNodeApiError(() => receiver.toString(), 'InvalidArg', exclusiveText);
  assert.equal(SourceMap.mergeMaps(texts(bundle)).toString(), bundleDocument);
});

test(
  'foreign receivers are stopped by the receiver check before the method runs',
  { skip: notInWasm.receiver },
  () => {
    for (const receiver of [{}, Object.create(SourceMap.prototype), 1, null, undefined]) {
      for (const { name } of instanceMethods) {
        assert.throws(() => SourceMap.prototype[name].call(receiver), TypeError, name);
      }
    }
  },
);

test('an object of the class wrapped by other native code is not taken for an instance', (t) => {
  const foreign = foreignAddon.load();
  if (!foreign) return t.skip('no C compiler to build the foreign module');
  const receiver = recordlessInstance();
  assert.equal(foreign.wrap(receiver), true);
  for (const { name, message } of instanceMethods) {
    throwsNodeApiError(() => SourceMap.prototype[name].call(receiver), 'InvalidArg', message);
  }
});

test(
  'an object a subclass constructor gives back is tagged only if it holds a record',
  { skip: notInWasm.foreign },
  (t) => {
    const foreign = foreignAddon.load();
    if (!foreign) return t.skip('no C compiler to build the foreign module');
    const external = SourceMap.mergeMaps(texts(bundle)).toExternalSourcemap();
    const factories = [
      { name: 'mergeMaps', make: (Class) => Class.mergeMaps(texts(bundle)) },
      {
        name: 'newFromExternalSourcemap',
        make: (Class) => Class.newFromExternalSourcemap(external),
      },
    ];
    // How other native code got at the object first: our wrap fails on its wrap, and our tag on
    // its tag, in which case our wrap must be taken back.
    const claims = [
      { name: 'wrapped', claim: (object) => foreign.wrap(object), canWrapAfter: false },
      { name: 'type-tagged', claim: (object) => foreign.typeTag(object), canWrapAfter: true },
    ];
    for (const { name: factory, make } of factories) {
      for (const { name: how, claim, canWrapAfter } of claims) {
        const object = recordlessInstance();
        assert.equal(claim(object), true);
        class Returning extends SourceMap {
          constructor() {
            super();
            return object;
          }
        }
        const failure = `Failed to initialize class \`${factory}\``;
        throwsNodeApiError(() => make(Returning), 'InvalidArg', failure);
        for (const { name, message } of instanceMethods) {
          throwsNodeApiError(() => SourceMap.prototype[name].call(object), 'InvalidArg', message);
        }
        assert.equal(foreign.wrap(object), canWrapAfter, `${factory}, ${how}`);
      }
    }
    assert.equal(SourceMap.newFromExternalSourcemap(external).toString(), bundleDocument);
  },
);

test('static methods called with a non-constructor receiver fail after their work', () => {
  const external = SourceMap.mergeMaps(texts(bundle)).toExternalSourcemap();
  for (const receiver of [{}, undefined, 5]) {
    throwsNodeApiError(
      () => SourceMap.mergeMaps.call(receiver, texts(bundle)),
      'InvalidArg',
      'Failed to initialize class `mergeMaps`',
    );
    throwsNodeApiError(
      () => SourceMap.newFromExternalSourcemap.call(receiver, external),
      'InvalidArg',
      'Failed to initialize class `newFromExternalSourcemap`',
    );
  }
});

test('engine failures are GenericFailure "[Zenvora-SourceMap] Internal SourceMap Error"', () => {
  const cases = [
    { name: 'invalid VLQ digit', map: { mappings: 'AA=A', sources: ['a.js'] } },
    { name: 'source index beyond sources', map: { mappings: 'ACAA', sources: ['a.js'] } },
    { name: 'name index beyond names', map: { mappings: 'AAAAC', sources: ['a'], names: ['n'] } },
    { name: 'negative column', map: { mappings: 'D' } },
    { name: 'mapping without any source', map: { mappings: 'AAAA' } },
  ];
  for (const { name, map } of cases) {
    for (const chain of [[map], [bundle, map], [map, bundle, bundle]]) {
      assert.throws(
        () => SourceMap.mergeMaps(texts(...chain)),
        (error) => {
          assert.equal(error.code, 'GenericFailure', name);
          assert.equal(error.message, '[Zenvora-SourceMap] Internal SourceMap Error', name);
          return true;
        },
      );
    }
  }
});
