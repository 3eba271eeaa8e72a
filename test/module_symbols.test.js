'use strict';
// Every module that Node.js can load from this package binds only its own code: it exports its
// Node-API entry points and nothing else, and it imports nothing of ours or of simdjson's. A
// module that exported its inside, or imported simdjson, could be bound to the copy of simdjson
// that Node.js 22 and later carry, which has another layout.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const root = path.resolve(__dirname, '..');
const ENTRY_POINTS = ['napi_register_module_v1', 'node_api_module_get_api_version_v1'];
// Mangled names in our namespace, and anything of simdjson's, mangled or not.
const OURS_OR_SIMDJSON = /^_Z.*7zenvora|simdjson/;

/** Every .node file under build/<tree>/ and prebuilds/<platform>/. */
function builtModules() {
  const found = [];
  for (const dir of ['build', 'prebuilds']) {
    const top = path.join(root, dir);
    if (!fs.existsSync(top)) continue;
    for (const sub of fs.readdirSync(top)) {
      const folder = path.join(top, sub);
      if (!fs.statSync(folder).isDirectory()) continue;
      for (const name of fs.readdirSync(folder)) {
        if (name.endsWith('.node')) found.push(path.join(folder, name));
      }
    }
  }
  return found;
}

/** The dynamic symbols of an ELF file: { defined, undefined } lists of names with no version. */
function dynamicSymbols(file) {
  const defined = [];
  const undefinedNames = [];
  // readelf runs without a sanitizer runtime that the test process may have preloaded.
  const env = { ...process.env };
  delete env.LD_PRELOAD;
  const table = execFileSync('readelf', ['--dyn-syms', '--wide', file], { encoding: 'utf8', env });
  for (const line of table.split('\n')) {
    // Num: Value Size Type Bind Vis Ndx Name
    const fields = line.trim().split(/\s+/);
    if (fields.length < 8 || !/^\d+:$/.test(fields[0])) continue;
    const [, , , type, bind, , ndx, name] = fields;
    if (type === 'SECTION' || type === 'FILE' || bind === 'LOCAL' || !name) continue;
    const bare = name.split('@')[0];
    (ndx === 'UND' ? undefinedNames : defined).push(bare);
  }
  return { defined, undefined: undefinedNames };
}

const modules = builtModules();

test('a module has been built to check', () => {
  assert.ok(modules.length > 0, 'no .node file under build/ or prebuilds/: build first');
});

for (const file of modules) {
  const name = path.relative(root, file);
  test(`${name} exports only its Node-API entry points and imports nothing of ours`, () => {
    const { defined, undefined: imported } = dynamicSymbols(file);
    assert.ok(defined.includes('napi_register_module_v1'), `${name} has no module entry point`);
    assert.deepEqual(
      defined.filter((symbol) => !ENTRY_POINTS.includes(symbol)),
      [],
      `${name} exports more than its entry points`,
    );
    assert.deepEqual(
      imported.filter((symbol) => OURS_OR_SIMDJSON.test(symbol)),
      [],
      `${name} imports symbols of ours or of simdjson`,
    );
  });
}
