'use strict';
// zenvora-sourcemap/remapping loads with require and with import as the same function, under
// the names a user of @jridgewell/remapping imports it by.
const { test } = require('node:test');
const assert = require('node:assert/strict');

test('require and import give the same remapping function, default and named', async () => {
  const required = require('zenvora-sourcemap/remapping');
  const imported = await import('zenvora-sourcemap/remapping');
  assert.equal(typeof required, 'function');
  assert.equal(required.default, required);
  assert.equal(required.remapping, required);
  assert.equal(imported.default, required);
  assert.equal(imported.remapping, required);
  const map = imported.default(
    '{"version":3,"sources":["a.js"],"names":[],"mappings":"AAAA"}',
    () => null,
  );
  assert.equal(
    map.toString(),
    '{"version":3,"mappings":"AAAA","names":[],"ignoreList":[],"sources":["a.js"],"sourcesContent":[null]}',
  );
});
