'use strict';
// How the package finds its addon (lib/load_addon.js) and what its install step does
// (scripts/install.js), with the files in a temporary folder and the machine stubbed.
const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { parsePrebuiltName, prebuiltCandidates, addonCandidates, loadAddon } = require('../lib/load_addon');
const { install } = require('../scripts/install');
const { packagesFor } = require('../scripts/system_packages');

describe('finding the addon', () => {
  let root;
  const prebuilt = (name) => path.join(root, 'prebuilds', 'linux-x64', name);
  before(() => {
    root = fs.mkdtempSync(path.join(os.tmpdir(), 'zenvora-load-'));
    const files = [
      'prebuilds/linux-x64/zenvora_sourcemap.napi8.glibc.node',
      'prebuilds/linux-x64/zenvora_sourcemap.napi8.musl.node',
      'prebuilds/linux-x64/zenvora_sourcemap.napi10.glibc.node',
      'prebuilds/linux-x64/zenvora_remapping.napi8.glibc.node',
      'prebuilds/linux-x64/libtbb.so.12',
      'prebuilds/linux-x64/licenses/Apache-2.0',
      'prebuilds/darwin-arm64/zenvora_sourcemap.napi8.node',
    ];
    for (const file of files) {
      fs.mkdirSync(path.dirname(path.join(root, file)), { recursive: true });
      fs.writeFileSync(path.join(root, file), 'not a shared object');
    }
  });
  after(() => fs.rmSync(root, { recursive: true, force: true }));

  test('prebuilt file names give their tags; other files are no prebuilts', () => {
    const cases = [
      ['zenvora_sourcemap.napi8.glibc.node', { napi: 8, libc: 'glibc' }],
      ['zenvora_sourcemap.musl.napi10.node', { napi: 10, libc: 'musl' }],
      ['zenvora_sourcemap.napi8.node', { napi: 8, libc: null }],
      ['zenvora_sourcemap.node', null],
      ['zenvora_sourcemap.napi8.electron.node', null],
      ['libtbb.so.12', null],
    ];
    for (const [name, tags] of cases) assert.deepEqual(parsePrebuiltName(name), tags, name);
  });

  test('only the prebuilts of this platform, libc and Node-API version, the newest first', () => {
    const cases = [
      [{ folder: 'linux-x64', napi: 9, libc: 'glibc' }, ['zenvora_sourcemap.napi8.glibc.node']],
      [{ folder: 'linux-x64', napi: 10, libc: 'glibc' }, ['zenvora_sourcemap.napi10.glibc.node', 'zenvora_sourcemap.napi8.glibc.node']],
      [{ folder: 'linux-x64', napi: 9, libc: 'musl' }, ['zenvora_sourcemap.napi8.musl.node']],
      [{ folder: 'linux-x64', napi: 7, libc: 'glibc' }, []],
      [{ folder: 'darwin-arm64', napi: 9, libc: null }, [path.join('..', 'darwin-arm64', 'zenvora_sourcemap.napi8.node')]],
      [{ folder: 'win32-x64', napi: 9, libc: null }, []],
    ];
    for (const [runtime, names] of cases) {
      assert.deepEqual(prebuiltCandidates(root, runtime), names.map(prebuilt), runtime);
    }
  });

  test('each module is found by its own name: the main addon, or the remapping entry', () => {
    const runtime = { folder: 'linux-x64', napi: 9, libc: 'glibc' };
    assert.deepEqual(prebuiltCandidates(root, runtime), [prebuilt('zenvora_sourcemap.napi8.glibc.node')]);
    assert.deepEqual(prebuiltCandidates(root, runtime, 'zenvora_remapping'), [
      prebuilt('zenvora_remapping.napi8.glibc.node'),
    ]);
    const build = path.join(root, 'build', 'release', 'zenvora_remapping.node');
    fs.mkdirSync(path.dirname(build), { recursive: true });
    fs.writeFileSync(build, '');
    assert.deepEqual(addonCandidates(root, runtime, 'zenvora_remapping'), [build, prebuilt('zenvora_remapping.napi8.glibc.node')]);
    assert.deepEqual(addonCandidates(root, runtime), [prebuilt('zenvora_sourcemap.napi8.glibc.node')]);
    fs.rmSync(path.dirname(build), { recursive: true });
  });

  test('a build made in the package comes before every prebuilt, the developer build first', () => {
    const runtime = { folder: 'linux-x64', napi: 9, libc: 'glibc' };
    const builds = ['build/addon', 'build/release'].map((dir) => path.join(root, dir, 'zenvora_sourcemap.node'));
    assert.deepEqual(addonCandidates(root, runtime), [prebuilt('zenvora_sourcemap.napi8.glibc.node')]);
    for (const file of builds) {
      fs.mkdirSync(path.dirname(file), { recursive: true });
      fs.writeFileSync(file, '');
    }
    assert.deepEqual(addonCandidates(root, runtime), [
      builds[1],
      builds[0],
      prebuilt('zenvora_sourcemap.napi8.glibc.node'),
    ]);
    for (const file of builds) fs.rmSync(path.dirname(file), { recursive: true });
  });

  test('when nothing loads, the error names every file tried and how to build from source', () => {
    assert.throws(() => loadAddon(root), (error) => {
      assert.match(error.message, /^zenvora-sourcemap: cannot load the native addon\n/);
      if (process.platform === 'linux' && process.arch === 'x64') {
        assert.match(error.message, /\n {2}prebuilds\/linux-x64\/zenvora_sourcemap\.napi8\.glibc\.node: .*file too short\n/);
      }
      assert.match(error.message, /\nBuild it from source: ZENVORA_BUILD_FROM_SOURCE=1 npm rebuild zenvora-sourcemap$/);
      return true;
    });
    const empty = fs.mkdtempSync(path.join(os.tmpdir(), 'zenvora-empty-'));
    assert.throws(() => loadAddon(empty), /no build, and no prebuilt binary for /);
    fs.rmSync(empty, { recursive: true });
  });
});

describe('the install step', () => {
  const ADDON_PACKAGES = packagesFor('addon');

  function stubMachine({ env = {}, prebuilt = { loaded: true }, commands = ['cmake', 'g++', 'make'], dpkg = true, installed = ADDON_PACKAGES }) {
    const calls = [];
    return {
      calls,
      env,
      tryPrebuilt: () => {
        calls.push(['tryPrebuilt']);
        return prebuilt;
      },
      hasCommand: (name) => commands.includes(name),
      hasDpkg: () => dpkg,
      isInstalled: (name) => installed.includes(name),
      buildAddon: () => calls.push(['buildAddon']),
      log: (message) => calls.push(['log', message]),
      stop: (message) => calls.push(['stop', message]),
    };
  }

  const NO_PREBUILT = { loaded: false, reason: 'no prebuilt binary for linux-arm64' };
  const cases = [
    { name: 'a prebuilt that loads: nothing else happens', machine: {}, calls: [['tryPrebuilt']] },
    {
      name: 'a prebuilt that loads is ignored when a source build is forced',
      machine: { env: { ZENVORA_BUILD_FROM_SOURCE: '1' } },
      calls: [['log', 'ZENVORA_BUILD_FROM_SOURCE=1: building the addon from source'], ['buildAddon']],
    },
    {
      name: 'no prebuilt: the addon is built',
      machine: { prebuilt: NO_PREBUILT },
      calls: [['tryPrebuilt'], ['log', 'no prebuilt binary for linux-arm64: building the addon from source'], ['buildAddon']],
    },
    {
      name: 'tools found on PATH count even when dpkg did not install them',
      machine: { prebuilt: NO_PREBUILT, commands: ['cmake', 'clang++', 'make'], installed: ['libtbb-dev'] },
      calls: [['tryPrebuilt'], ['log', 'no prebuilt binary for linux-arm64: building the addon from source'], ['buildAddon']],
    },
    {
      name: 'without dpkg only the tools are checked',
      machine: { prebuilt: NO_PREBUILT, dpkg: false, installed: [] },
      calls: [['tryPrebuilt'], ['log', 'no prebuilt binary for linux-arm64: building the addon from source'], ['buildAddon']],
    },
    {
      name: 'missing packages: one message with the command, and no build',
      machine: {
        prebuilt: { loaded: false, reason: 'zenvora_sourcemap.napi8.glibc.node does not load here (GLIBC_2.34 not found)' },
        commands: ['g++', 'make'],
        installed: ['g++', 'make'],
      },
      calls: [
        ['tryPrebuilt'],
        [
          'stop',
          'zenvora_sourcemap.napi8.glibc.node does not load here (GLIBC_2.34 not found), and building the addon ' +
            'from source needs packages that are missing: cmake libtbb-dev\nInstall them with:\n' +
            '  sudo apt-get update && sudo apt-get install -y cmake libtbb-dev\nthen install again.',
        ],
      ],
    },
  ];
  for (const { name, machine, calls } of cases) {
    test(name, () => {
      const stub = stubMachine(machine);
      install(stub);
      assert.deepEqual(stub.calls, calls);
    });
  }
});
