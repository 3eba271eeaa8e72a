#!/usr/bin/env node
// The repository's own set-up (npm start, npm test, npm run bench): checks that the Debian
// packages of the developer build are installed. As root it installs the missing ones with
// apt-get; otherwise it stops with the one command to run. `zenvora-sourcemap build` never
// calls this: it only names what is missing (scripts/build_from_source.js).
'use strict';
const { spawnSync } = require('node:child_process');
const { packagesFor, hasDpkg, isInstalled, installCommand } = require('./system_packages');

const REQUIRED_PACKAGES = packagesFor('develop');

function runCommand(command, args) {
  const result = spawnSync(command, args, {
    stdio: 'inherit',
    env: { ...process.env, DEBIAN_FRONTEND: 'noninteractive' },
  });
  if (result.status !== 0) throw new Error(`${command} ${args.join(' ')} failed`);
}

function stop(message) {
  process.stderr.write(`${message}\n`);
  process.exit(1);
}

const SYSTEM = {
  hasDpkg,
  isInstalled,
  isRoot: () => process.getuid?.() === 0,
  run: runCommand,
  stop,
  log: (message) => process.stderr.write(`${message}\n`),
};

/**
 * Installs (as root) or asks for (otherwise) the required packages that are missing. On a
 * machine without dpkg nothing is checked: CMake then reports what it cannot find.
 */
function ensureSystemPackages(system = SYSTEM) {
  if (!system.hasDpkg()) return;
  const missing = REQUIRED_PACKAGES.filter((name) => !system.isInstalled(name));
  if (missing.length === 0) return;
  if (!system.isRoot()) {
    system.stop(
      `Missing system packages: ${missing.join(' ')}\n` +
        `Install them with:\n  ${installCommand(missing)}`,
    );
    return;
  }
  system.log(`Installing missing system packages: ${missing.join(' ')}`);
  system.run('apt-get', ['update', '-qq']);
  system.run('apt-get', ['install', '-y', '-qq', ...missing]);
}

module.exports = { REQUIRED_PACKAGES, ensureSystemPackages };

if (require.main === module) ensureSystemPackages();
