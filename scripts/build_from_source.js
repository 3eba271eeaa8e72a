#!/usr/bin/env node
// `npx zenvora-sourcemap build`: builds the addon alone from source into build/addon (no tests,
// no benchmarks), which the loader then prefers over the prebuilt binaries and the WebAssembly
// build. The package has no install step: every platform loads a prebuilt binary or the
// WebAssembly build as it is. This never installs system packages: when a tool or a library is
// missing it stops with one message that names them and the command to install them with this
// system's package manager.
'use strict';
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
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

// The npm package whose amalgamated source CMake compiles into each module, as the repository
// pins it.
const SIMDJSON_PACKAGE = `@nozbe/simdjson@${require('../package.json').devDependencies['@nozbe/simdjson']}`;

/** Whether simdjson's source is installed where CMake looks for it: beside or inside the package. */
function hasSimdjsonSource() {
  try {
    require.resolve('@nozbe/simdjson/src/simdjson.cpp', { paths: [root] });
    return true;
  } catch {
    return false;
  }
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
  hasSimdjsonSource,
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

/** Builds the addon from source on `system` (the real machine unless a test passes a stub). */
function buildFromSource(system = SYSTEM) {
  const unusable = unusablePathCharacters(system.root);
  if (unusable.length > 0) {
    const named = unusable.map((character) => `'${character}'`).join(' and ');
    system.stop(
      `the addon cannot be built from source in ${system.root}: CMake cannot take ` +
        `${named} in a path. Install the project in a folder whose path has no ${named}.`,
    );
    return;
  }
  const missing = missingPackages(system);
  if (missing.length > 0) {
    const instructions = installInstructions(missing, system.platform, system.readOsRelease());
    system.stop(
      `building the addon from source needs packages that are missing: ${missing.join(' ')}\n` +
        `Install them with:\n  ${instructions}\nthen build again.`,
    );
    return;
  }
  if (!system.hasSimdjsonSource()) {
    system.stop(
      `building the addon from source needs simdjson's source: install it beside the package with ` +
        `'npm install --no-save ${SIMDJSON_PACKAGE}', then build again.`,
    );
    return;
  }
  system.log('building the addon from source');
  const failed = system.buildAddon();
  if (failed !== null)
    system.stop(`building the addon from source failed: ${failed} (its output is above)`);
}

module.exports = { buildFromSource, unusablePathCharacters };

if (require.main === module) buildFromSource();
