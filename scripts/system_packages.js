'use strict';
// The Debian packages by use, as system_packages.txt lists them, and which of them are missing.
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { MANAGERS } = require('./package_managers');

const LIST_FILE = path.join(__dirname, 'system_packages.txt');

/** The lines of the list as [use, packages] pairs, in file order. */
function parsePackageList(text) {
  return text
    .split('\n')
    .map((line) => line.trim())
    .filter((line) => line !== '' && !line.startsWith('#'))
    .map((line) => {
      // Only the first colon ends the use: a package name may carry an architecture (name:arm64).
      const colon = line.indexOf(':');
      return [
        line.slice(0, colon).trim(),
        line
          .slice(colon + 1)
          .trim()
          .split(/\s+/),
      ];
    });
}

/** The packages that `use` needs: those on its line and on every line before it. */
function packagesFor(use, text = fs.readFileSync(LIST_FILE, 'utf8')) {
  const lines = parsePackageList(text);
  const end = lines.findIndex(([name]) => name === use);
  if (end < 0) throw new Error(`${LIST_FILE} has no line for ${use}`);
  return lines.slice(0, end + 1).flatMap(([, names]) => names);
}

function hasDpkg() {
  return spawnSync('dpkg-query', ['--version'], { stdio: 'ignore' }).status === 0;
}

function isInstalled(name) {
  const query = spawnSync('dpkg-query', ['-W', '-f=${Status}', name], { encoding: 'utf8' });
  return query.status === 0 && query.stdout.includes('install ok installed');
}

/** The command line that installs `names`. */
function installCommand(names) {
  return `${MANAGERS.apt.command} ${names.join(' ')}`;
}

module.exports = { packagesFor, parsePackageList, hasDpkg, isInstalled, installCommand };
