'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const addon = require('./helpers/addon.js');
const { bundle, bundleDocument, texts } = require('./helpers/maps.js');

const { SourceMap } = addon;
const refusal = 'Class contains no `constructor`, can not new it!';

test('the module exports exactly the SourceMap class', () => {
  assert.deepEqual(Object.keys(addon), ['SourceMap']);
  assert.equal(typeof SourceMap, 'function');
  assert.equal(SourceMap.name, 'SourceMap');
});

test('the class holds seven methods, none writable, enumerable or configurable', () => {
  const fixed = (owner, name) => {
    const descriptor = Object.getOwnPropertyDescriptor(owner, name);
    assert.ok(descriptor, `${name} is missing`);
    assert.equal(typeof descriptor.value, 'function', name);
    const { writable, enumerable, configurable } = descriptor;
    assert.deepEqual(
      { writable, enumerable, configurable },
      { writable: false, enumerable: false, configurable: false },
      name,
    );
  };
  for (const name of ['mergeMaps', 'newFromExternalSourcemap']) fixed(SourceMap, name);
  for (const name of ['toComment', 'toExternalSourcemap', 'toMap', 'toString', 'toUrl']) {
    fixed(SourceMap.prototype, name);
  }
  assert.deepEqual(Object.getOwnPropertyNames(SourceMap.prototype).sort(), [
    'constructor',
    'toComment',
    'toExternalSourcemap',
    'toMap',
    'toString',
    'toUrl',
  ]);
  assert.equal(Object.hasOwn(SourceMap.prototype, 'mergeMaps'), false);
  assert.equal(Object.hasOwn(SourceMap, 'toString'), false);
});

test('direct construction is refused with a plain Error without code', () => {
  class Sub extends SourceMap {}
  for (const construct of [() => new SourceMap(), () => new SourceMap(1, 2), () => new Sub()]) {
    assert.throws(construct, (error) => {
      assert.equal(Object.getPrototypeOf(error), Error.prototype);
      assert.equal(error.message, refusal);
      assert.equal(error.code, undefined);
      return true;
    });
  }
});

test('instances come from the static methods and carry no own properties', () => {
  const map = SourceMap.mergeMaps(texts(bundle));
  assert.ok(map instanceof SourceMap);
  assert.deepEqual(Reflect.ownKeys(map), []);
  assert.equal(String(map), bundleDocument);
  assert.equal('' + map, bundleDocument);
  assert.equal(`${map}`, bundleDocument);
});

test('instance methods ignore extra arguments', () => {
  const map = SourceMap.mergeMaps(texts(bundle), 'ignored', 42);
  assert.equal(map.toString('x', 1), bundleDocument);
  assert.equal(map.toComment({}), undefined);
  assert.equal(map.toMap([]), undefined);
});

test('a static call through a subclass builds an instance of that subclass', () => {
  class Derived extends SourceMap {
    constructor() {
      super();
      this.extra = 'kept';
    }
  }
  const map = Derived.mergeMaps(texts(bundle));
  assert.ok(map instanceof Derived);
  assert.equal(map.extra, 'kept');
  assert.equal(map.toString(), bundleDocument);
  const copy = Derived.newFromExternalSourcemap(map.toExternalSourcemap());
  assert.ok(copy instanceof Derived);
  assert.equal(copy.toString(), bundleDocument);
});

test('a subclass constructor may itself call a static method before super()', () => {
  class Nesting extends SourceMap {
    constructor() {
      const inner = SourceMap.mergeMaps(texts(bundle));
      super();
      this.inner = inner;
    }
  }
  const outer = Nesting.mergeMaps(texts(bundle));
  assert.ok(outer instanceof Nesting);
  assert.equal(outer.toString(), bundleDocument);
  assert.equal(outer.inner.toString(), bundleDocument);
  assert.throws(() => new SourceMap(), { message: refusal });
});

test('an exception thrown by a subclass constructor reaches the caller unchanged', () => {
  const thrown = new RangeError('from the subclass');
  class Throwing extends SourceMap {
    constructor() {
      super();
      throw thrown;
    }
  }
  const external = SourceMap.mergeMaps(texts(bundle)).toExternalSourcemap();
  assert.throws(
    () => Throwing.mergeMaps(texts(bundle)),
    (error) => error === thrown,
  );
  assert.throws(
    () => Throwing.newFromExternalSourcemap(external),
    (error) => error === thrown,
  );
  // A thrown primitive keeps its identity too.
  class ThrowsNumber extends SourceMap {
    constructor() {
      super();
      throw 7;
    }
  }
  assert.throws(
    () => ThrowsNumber.mergeMaps(texts(bundle)),
    (error) => error === 7,
  );
});
