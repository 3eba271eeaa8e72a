'use strict';
// How sources resolve against their map's folder, beside @jridgewell/resolve-uri (the resolver of
// @jridgewell/trace-mapping): plain relative paths take a shortcut that only joins, and every
// other reference the full resolution, with the same results.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const peerResolve = require('@jridgewell/resolve-uri');
const { resolveUri } = require('../../lib/remapping/resolve_uri');

test('plain paths and their near misses resolve as @jridgewell/resolve-uri resolves them', () => {
  const folders = ['', 'src/', 'a/b/', '/abs/', 'src', './src/', 'https://host/x/', 'a//'];
  const inputs = [
    '_Map.js',
    '0',
    'a/b.js',
    '@scope/pkg/index.js',
    'x$y+z-w.js',
    'a/./b.js',
    'a/../b.js',
    './a.js',
    '../a.js',
    '.hidden/a.js',
    'a/',
    'a//b.js',
    'a:b',
    'a?b',
    'a#b',
    'a b.js',
    'é.js',
    '',
  ];
  for (const folder of folders) {
    for (const input of inputs) {
      assert.equal(resolveUri(input, folder), peerResolve(input, folder), `${input} in ${folder}`);
    }
  }
});

test('random references resolve as @jridgewell/resolve-uri resolves them', () => {
  const pieces = ['a', 'b', '.', '..', '/', '-', '_', '$', '@', '+', ':', '?', '#', '%', '\\', 'é'];
  let state = 7;
  const next = (n) => {
    state = (Math.imul(state, 1103515245) + 12345) & 0x7fffffff;
    return state % n;
  };
  const reference = () => {
    let text = '';
    for (let length = next(8); length > 0; length--) text += pieces[next(pieces.length)];
    return text;
  };
  for (let i = 0; i < 20000; i++) {
    const input = reference();
    const folder = next(3) === 0 ? '' : reference();
    assert.equal(resolveUri(input, folder), peerResolve(input, folder), `${input} in ${folder}`);
  }
});
