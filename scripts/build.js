#!/usr/bin/env node
// The repository's developer build: checks the system packages and the npm development
// dependencies, then configures (once) and builds the Release tree with every test and benchmark,
// which index.js loads before any other build of the addon.
'use strict';
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { ensureSystemPackages } = require('./ensure_system_packages');
const { ensureDevDependencies } = require('./ensure_dev_dependencies');

const root = path.resolve(__dirname, '..');
const buildDir = path.join(root, 'build', 'release');

function run(command, args) {
  execFileSync(command, args, { cwd: root, stdio: 'inherit' });
}

ensureSystemPackages();
ensureDevDependencies();
if (!fs.existsSync(path.join(buildDir, 'CMakeCache.txt'))) {
  run('cmake', ['--preset', 'release']);
}
run('cmake', ['--build', '--preset', 'release', '--parallel']);
