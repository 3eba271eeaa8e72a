#!/usr/bin/env node
// The package's install step. When a prebuilt binary for this platform loads, it does nothing.
// Otherwise, or with ZENVORA_BUILD_FROM_SOURCE=1, it builds the addon alone from source into
// build/addon (no tests, no benchmarks). It never installs system packages: when a tool or a
// library is missing it stops with one message that names them and the command to install them
// with this system's package manager.
'use strict';
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { prebuiltCandidates, currentRuntime } = require('../lib/load_addon');
const { packagesFor, hasDpkg, isInstalled } = require('./system_packages');
const { installInstructions } = require('./package_managers');

const root = path.resolve(__dirname, '..');

// The Debian packages that bring a tool count as present when the tool is on PATH by any means.
const PACKAGE_COMMANDS = { cmake: ['cmake'], 'g++': ['g++', 'c++', 'clang++'], make: ['make'] };

function hasCommand(name) {
  return spawnSync(name, ['--version'], { stdio: 'ignore' }).status === 0;
}

/** The packages of the source build that this machine lacks. */
function missingPackages({ hasCommand, hasDpkg, isInstalled }) {
  const dpkg = hasDpkg();
  return packagesFor('addon').filter((name) => {
    const commands = PACKAGE_COMMANDS[name];
    if (commands) return !commands.some(hasCommand);
    // Without dpkg the libraries cannot be checked here; CMake names any it cannot find.
    return dpkg && !isInstalled(name);
  });
}

/** Loads the first suitable prebuilt binary: { loaded: true } or { loaded: false, reason }. */
function tryPrebuilt() {
  const runtime = currentRuntime();
  const candidates = prebuiltCandidates(root, runtime);
  if (candidates.length === 0) return { loaded: false, reason: `no prebuilt binary for ${runtime.folder}` };
  const failures = [];
  for (const file of candidates) {
    try {
      require(file);
      return { loaded: true };
    } catch (error) {
      failures.push(`${path.basename(file)} does not load here (${error.message.split('\n')[0]})`);
    }
  }
  return { loaded: false, reason: failures.join('; ') };
}

/** Runs one build command; false when it fails (its own output says why). */
function run(command, args) {
  return spawnSync(command, args, { cwd: root, stdio: 'inherit' }).status === 0;
}

/** Builds the addon: null, or the command line that failed. */
function buildAddon() {
  const steps = [
    ['cmake', ['--preset', 'addon']],
    ['cmake', ['--build', '--preset', 'addon', '--parallel', String(os.availableParallelism())]],
  ];
  const failed = steps.find(([command, args]) => !run(command, args));
  return failed === undefined ? null : `${failed[0]} ${failed[1].join(' ')}`;
}

/** The system's os-release text, or null where it has none. */
function readOsRelease() {
  for (const file of ['/etc/os-release', '/usr/lib/os-release']) {
    try {
      return fs.readFileSync(file, 'utf8');
    } catch {
      // Try the next place; a system may have neither.
    }
  }
  return null;
}

// CMake takes ';' as a list separator and '\' as an escape, so a source or build folder whose
// path holds either breaks inside CMake's own scripts.
const UNUSABLE_PATH_CHARACTERS = [';', '\\'];

/** The characters of `folder` that CMake cannot take in a path, in the order listed above. */
function unusablePathCharacters(folder) {
  return UNUSABLE_PATH_CHARACTERS.filter((character) => folder.includes(character));
}

const SYSTEM = {
  env: process.env,
  root,
  platform: process.platform,
  readOsRelease,
  tryPrebuilt,
  hasCommand,
  hasDpkg,
  isInstalled,
  buildAddon,
  log: (message) => process.stderr.write(`zenvora-sourcemap: ${message}\n`),
  stop: (message) => {
    process.stderr.write(`zenvora-sourcemap: ${message}\n`);
    process.exit(1);
  },
};

/** Runs the install step against `system` (the real machine unless a test passes a stub). */
function install(system = SYSTEM) {
  let why = 'ZENVORA_BUILD_FROM_SOURCE=1';
  if (system.env.ZENVORA_BUILD_FROM_SOURCE !== '1') {
    const prebuilt = system.tryPrebuilt();
    if (prebuilt.loaded) return;
    why = prebuilt.reason;
  }
  const unusable = unusablePathCharacters(system.root);
  if (unusable.length > 0) {
    const named = unusable.map((character) => `'${character}'`).join(' and ');
    system.stop(
      `${why}, and the addon cannot be built from source in ${system.root}: CMake cannot take ` +
        `${named} in a path. Install the project in a folder whose path has no ${named}.`,
    );
    return;
  }
  const missing = missingPackages(system);
  if (missing.length > 0) {
    const instructions = installInstructions(missing, system.platform, system.readOsRelease());
    system.stop(
      `${why}, and building the addon from source needs packages that are missing: ` +
        `${missing.join(' ')}\nInstall them with:\n  ${instructions}\nthen install again.`,
    );
    return;
  }
  system.log(`${why}: building the addon from source`);
  const failed = system.buildAddon();
  if (failed !== null) system.stop(`building the addon from source failed: ${failed} (its output is above)`);
}

module.exports = { install, unusablePathCharacters };

if (require.main === module) install();
