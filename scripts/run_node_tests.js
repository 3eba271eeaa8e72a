#!/usr/bin/env node
// Runs every test/**/*.test.js file with Node's built-in runner. Only files named *.test.js are
// tests: helpers and fixtures under test/ are not run on their own.
'use strict';
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

function findTests(dir) {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) return findTests(full);
    return entry.name.endsWith('.test.js') || entry.name.endsWith('.test.mjs') ? [full] : [];
  });
}

const root = path.resolve(__dirname, '..');
const files = findTests(path.join(root, 'test')).sort();
const result = spawnSync(process.execPath, ['--test', ...process.argv.slice(2), ...files], {
  cwd: root,
  stdio: 'inherit',
});
process.exit(result.status ?? 1);
