'use strict';
// What the set-up step does about missing Debian packages, with the system calls stubbed.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { REQUIRED_PACKAGES, ensureSystemPackages } = require('../scripts/ensure_system_packages');

function stubSystem({ installed, root, dpkg = true }) {
  const calls = [];
  return {
    calls,
    hasDpkg: () => dpkg,
    isInstalled: (name) => installed.includes(name),
    isRoot: () => root,
    run: (command, args) => calls.push(['run', command, ...args]),
    stop: (message) => calls.push(['stop', message]),
    log: () => {},
  };
}

const cases = [
  { name: 'everything installed', installed: REQUIRED_PACKAGES, root: false, calls: [] },
  { name: 'no dpkg on the machine', installed: [], root: true, dpkg: false, calls: [] },
  {
    name: 'root with two missing',
    installed: REQUIRED_PACKAGES.filter((p) => p !== 'cmake' && p !== 'libtbb-dev'),
    root: true,
    calls: [
      ['run', 'apt-get', 'update', '-qq'],
      ['run', 'apt-get', 'install', '-y', '-qq', 'cmake', 'libtbb-dev'],
    ],
  },
  {
    name: 'a user with one missing',
    installed: REQUIRED_PACKAGES.filter((p) => p !== 'libgtest-dev'),
    root: false,
    calls: [
      [
        'stop',
        'Missing system packages: libgtest-dev\nInstall them with:\n' +
          '  sudo apt-get update && sudo apt-get install -y libgtest-dev',
      ],
    ],
  },
];
for (const { name, calls, ...machine } of cases) {
  test(name, () => {
    const system = stubSystem(machine);
    ensureSystemPackages(system);
    assert.deepEqual(system.calls, calls);
  });
}

test('a line of the package list ends its use at the first colon: names may carry an architecture', () => {
  const { parsePackageList, packagesFor } = require('../scripts/system_packages');
  const text = '# comment\naddon: cmake g++\ncross: emscripten libtbb-dev:arm64 qemu-user-static\n';
  assert.deepEqual(parsePackageList(text), [
    ['addon', ['cmake', 'g++']],
    ['cross', ['emscripten', 'libtbb-dev:arm64', 'qemu-user-static']],
  ]);
  assert.deepEqual(packagesFor('cross', text), [
    'cmake',
    'g++',
    'emscripten',
    'libtbb-dev:arm64',
    'qemu-user-static',
  ]);
});
