#!/usr/bin/env node
// In a clone of the repository, installs the npm development dependencies (the TypeScript
// compiler for the types test, the benchmark peer) when they are missing, so that `npm start`
// and `npm test` work on a fresh clone without a separate `npm ci`.
'use strict';
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const root = path.resolve(__dirname, '..');

/**
 * True when the development dependencies have a meaning here: a clone with its lock file, not a
 * copy installed into another project's node_modules, and not the `npm install` step itself,
 * which installs them anyway.
 */
function isDevelopmentCheckout() {
  if (process.env.npm_lifecycle_event === 'install') return false;
  if (root.split(path.sep).includes('node_modules')) return false;
  return fs.existsSync(path.join(root, 'package-lock.json'));
}

function missingDevDependencies() {
  const manifest = JSON.parse(fs.readFileSync(path.join(root, 'package.json'), 'utf8'));
  return Object.keys(manifest.devDependencies ?? {}).filter(
    (name) => !fs.existsSync(path.join(root, 'node_modules', name, 'package.json')),
  );
}

function ensureDevDependencies() {
  if (!isDevelopmentCheckout()) return;
  const missing = missingDevDependencies();
  if (missing.length === 0) return;
  process.stderr.write(`Installing the development dependencies (${missing.join(', ')})\n`);
  const npmArgs = ['ci', '--no-audit', '--no-fund'];
  const result = spawnSync('npm', npmArgs, { cwd: root, stdio: 'inherit' });
  if (result.status !== 0) process.exit(result.status ?? 1);
}

module.exports = { ensureDevDependencies };

if (require.main === module) ensureDevDependencies();
