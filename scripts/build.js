#!/usr/bin/env node
// Configures (once) and builds the Release tree that index.js loads the addon from.
'use strict';
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { ensureSystemPackages } = require('./ensure-system-packages');
const { ensureDevDependencies } = require('./ensure-dev-dependencies');

const root = path.resolve(__dirname, '..');
const buildDir = path.join(root, 'build', 'release');

function run(command, args) {
  execFileSync(command, args, { cwd: root, stdio: 'inherit' });
}

ensureSystemPackages();
ensureDevDependencies();
if (!fs.existsSync(path.join(buildDir, 'CMakeCache.txt'))) {
  run('cmake', ['-S', '.', '-B', buildDir, '-DCMAKE_BUILD_TYPE=Release']);
}
run('cmake', ['--build', buildDir, '--parallel']);
