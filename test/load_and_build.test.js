'use strict';
// How the package finds its addon (lib/load_addon.js) and how `zenvora-sourcemap build` builds
// one from source (scripts/build_from_source.js), with the files in a temporary folder and the
// machine stubbed.
const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {
  parsePrebuiltName,
  prebuiltCandidates,
  addonCandidates,
  loadAddon,
} = require('../lib/load_addon');
const { buildFromSource } = require('../scripts/build_from_source');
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
      [
        { folder: 'linux-x64', napi: 10, libc: 'glibc' },
        ['zenvora_sourcemap.napi10.glibc.node', 'zenvora_sourcemap.napi8.glibc.node'],
      ],
      [{ folder: 'linux-x64', napi: 9, libc: 'musl' }, ['zenvora_sourcemap.napi8.musl.node']],
      [{ folder: 'linux-x64', napi: 7, libc: 'glibc' }, []],
      [
        { folder: 'darwin-arm64', napi: 9, libc: null },
        [path.join('..', 'darwin-arm64', 'zenvora_sourcemap.napi8.node')],
      ],
      [{ folder: 'win32-x64', napi: 9, libc: null }, []],
    ];
    for (const [runtime, names] of cases) {
      assert.deepEqual(prebuiltCandidates(root, runtime), names.map(prebuilt), runtime);
    }
  });

  test('each module is found by its own name: the main addon, or the remapping entry', () => {
    const runtime = { folder: 'linux-x64', napi: 9, libc: 'glibc' };
    assert.deepEqual(prebuiltCandidates(root, runtime), [
      prebuilt('zenvora_sourcemap.napi8.glibc.node'),
    ]);
    assert.deepEqual(prebuiltCandidates(root, runtime, 'zenvora_remapping'), [
      prebuilt('zenvora_remapping.napi8.glibc.node'),
    ]);
    const build = path.join(root, 'build', 'release', 'zenvora_remapping.node');
    fs.mkdirSync(path.dirname(build), { recursive: true });
    fs.writeFileSync(build, '');
    assert.deepEqual(addonCandidates(root, runtime, 'zenvora_remapping'), [
      build,
      prebuilt('zenvora_remapping.napi8.glibc.node'),
    ]);
    assert.deepEqual(addonCandidates(root, runtime), [
      prebuilt('zenvora_sourcemap.napi8.glibc.node'),
    ]);
    fs.rmSync(path.dirname(build), { recursive: true });
  });

  test('a build made in the package comes before every prebuilt, the developer build first', () => {
    const runtime = { folder: 'linux-x64', napi: 9, libc: 'glibc' };
    const builds = ['build/addon', 'build/release'].map((dir) =>
      path.join(root, dir, 'zenvora_sourcemap.node'),
    );
    assert.deepEqual(addonCandidates(root, runtime), [
      prebuilt('zenvora_sourcemap.napi8.glibc.node'),
    ]);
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
    assert.throws(
      () => loadAddon(root, undefined, {}),
      (error) => {
        assert.match(error.message, /^zenvora-sourcemap: cannot load the native addon\n/);
        if (process.platform === 'linux' && process.arch === 'x64') {
          assert.match(
            error.message,
            /\n {2}prebuilds\/linux-x64\/zenvora_sourcemap\.napi8\.glibc\.node: .*file too short\n/,
          );
        }
        assert.match(error.message, /\nBuild it from source: npx zenvora-sourcemap build$/);
        return true;
      },
    );
    const empty = fs.mkdtempSync(path.join(os.tmpdir(), 'zenvora-empty-'));
    assert.throws(() => loadAddon(empty, undefined, {}), /no build, and no prebuilt binary for /);
    assert.throws(
      () => loadAddon(empty, undefined, { ZENVORA_FORCE_WASM: '1' }),
      /ZENVORA_FORCE_WASM=1, and no WebAssembly build/,
    );
    fs.rmSync(empty, { recursive: true });
  });

  test('the WebAssembly build comes after every native file, or alone when forced', () => {
    const wasmFiles = ['build/wasm', 'prebuilds/wasm32'].map((dir) =>
      path.join(root, dir, 'zenvora_sourcemap.wasm'),
    );
    for (const file of wasmFiles) {
      fs.mkdirSync(path.dirname(file), { recursive: true });
      fs.writeFileSync(file, 'not a WebAssembly module');
    }
    const tried = (env) => {
      try {
        loadAddon(root, undefined, env);
      } catch (error) {
        return error.message
          .split('\n')
          .slice(1, -1)
          .map((line) => line.trim().split(':')[0]);
      }
      throw new Error('a fake file loaded');
    };
    const wasmTried = wasmFiles.map((file) => path.relative(root, file));
    const native = tried({});
    assert.deepEqual(native.slice(-2), wasmTried);
    assert.ok(
      native.slice(0, -2).every((file) => file.endsWith('.node')),
      native.join(' '),
    );
    assert.deepEqual(tried({ ZENVORA_FORCE_WASM: '1' }), wasmTried);
    for (const file of wasmFiles) fs.rmSync(path.dirname(file), { recursive: true });
  });
});

describe('building from source', () => {
  const ADDON_PACKAGES = packagesFor('addon');

  const DEBIAN = 'PRETTY_NAME="Debian GNU/Linux 12 (bookworm)"\nID=debian\nVERSION_ID="12"\n';

  function stubMachine({
    simdjson = true,
    commands = ['cmake', 'g++', 'make'],
    dpkg = true,
    installed = ADDON_PACKAGES,
    root = '/home/user/app/node_modules/zenvora-sourcemap',
    platform = 'linux',
    osRelease = DEBIAN,
    buildFails = null,
  }) {
    const calls = [];
    return {
      calls,
      root,
      platform,
      readOsRelease: () => osRelease,
      hasSimdjsonSource: () => simdjson,
      hasCommand: (name) => commands.includes(name),
      hasDpkg: () => dpkg,
      isInstalled: (name) => installed.includes(name),
      buildAddon: () => {
        calls.push(['buildAddon']);
        return buildFails;
      },
      log: (message) => calls.push(['log', message]),
      stop: (message) => calls.push(['stop', message]),
    };
  }

  const BUILDING = ['log', 'building the addon from source'];
  const cases = [
    {
      name: 'everything present: the addon is built',
      machine: {},
      calls: [BUILDING, ['buildAddon']],
    },
    {
      name: 'tools found on PATH count even when dpkg did not install them',
      machine: { commands: ['cmake', 'clang++', 'make'], installed: ['libtbb-dev'] },
      calls: [BUILDING, ['buildAddon']],
    },
    {
      name: 'without dpkg only the tools are checked',
      machine: { dpkg: false, installed: [] },
      calls: [BUILDING, ['buildAddon']],
    },
    {
      name: 'missing packages: one message with the command, and no build',
      machine: { commands: ['g++', 'make'], installed: ['g++', 'make'] },
      calls: [
        [
          'stop',
          'building the addon from source needs packages that are missing: cmake libtbb-dev\nInstall them with:\n' +
            '  sudo apt-get update && sudo apt-get install -y cmake libtbb-dev\nthen build again.',
        ],
      ],
    },
    {
      name: 'no simdjson source: one message with the npm command, and no build',
      machine: { simdjson: false },
      calls: [
        [
          'stop',
          "building the addon from source needs simdjson's source: install it beside the package with " +
            `'npm install --no-save @nozbe/simdjson@${require('../package.json').devDependencies['@nozbe/simdjson']}', then build again.`,
        ],
      ],
    },
    {
      name: 'a failing build ends in one line, after the build tool has said why',
      machine: { buildFails: 'cmake --preset addon' },
      calls: [
        BUILDING,
        ['buildAddon'],
        [
          'stop',
          'building the addon from source failed: cmake --preset addon (its output is above)',
        ],
      ],
    },
    ...[
      ['/srv/a;b/node_modules/zenvora-sourcemap', "';'"],
      ['C:\\work\\node_modules\\zenvora-sourcemap', "'\\'"],
      ['/srv/x;y\\z/node_modules/zenvora-sourcemap', "';' and '\\'"],
    ].map(([root, named]) => ({
      name: `a build path holding ${named} stops before CMake, naming the characters`,
      machine: { root, commands: [] },
      calls: [
        [
          'stop',
          `the addon cannot be built from source in ${root}: ` +
            `CMake cannot take ${named} in a path. Install the project in a folder whose path has no ${named}.`,
        ],
      ],
    })),
  ];
  for (const { name, machine, calls } of cases) {
    test(name, () => {
      const stub = stubMachine(machine);
      buildFromSource(stub);
      assert.deepEqual(stub.calls, calls);
    });
  }

  describe("the missing packages' command, by the system's os-release", () => {
    // Excerpts of each system's own /etc/os-release, written to files and read back.
    const systems = [
      ['Debian 12', DEBIAN, 'sudo apt-get update && sudo apt-get install -y cmake g++ libtbb-dev'],
      [
        'Ubuntu 24.04',
        'NAME="Ubuntu"\nID=ubuntu\nID_LIKE=debian\n',
        'sudo apt-get update && sudo apt-get install -y cmake g++ libtbb-dev',
      ],
      [
        'Linux Mint 22',
        'NAME="Linux Mint"\nID=linuxmint\nID_LIKE="ubuntu debian"\n',
        'sudo apt-get update && sudo apt-get install -y cmake g++ libtbb-dev',
      ],
      [
        'Fedora 41',
        'NAME="Fedora Linux"\nID=fedora\nVERSION_ID=41\n',
        'sudo dnf install -y cmake gcc-c++ tbb-devel',
      ],
      [
        'RHEL 9',
        'NAME="Red Hat Enterprise Linux"\nID="rhel"\nID_LIKE="fedora"\n',
        'sudo dnf install -y cmake gcc-c++ tbb-devel',
      ],
      [
        'Rocky Linux 9',
        'NAME="Rocky Linux"\nID="rocky"\nID_LIKE="rhel centos fedora"\n',
        'sudo dnf install -y cmake gcc-c++ tbb-devel',
      ],
      [
        'Alpine 3.20',
        'NAME="Alpine Linux"\nID=alpine\nVERSION_ID=3.20.3\n',
        'sudo apk add cmake g++ onetbb-dev',
      ],
      [
        'Arch Linux',
        'NAME="Arch Linux"\nID=arch\nBUILD_ID=rolling\n',
        'sudo pacman -S --needed cmake gcc onetbb',
      ],
      [
        'Manjaro',
        'NAME="Manjaro Linux"\nID=manjaro\nID_LIKE=arch\n',
        'sudo pacman -S --needed cmake gcc onetbb',
      ],
      [
        'openSUSE Tumbleweed',
        'NAME="openSUSE Tumbleweed"\nID="opensuse-tumbleweed"\nID_LIKE="opensuse suse"\n',
        'sudo zypper install -y cmake gcc-c++ tbb-devel',
      ],
      [
        'SLES 15',
        "NAME='SLES'\nID='sles'\nID_LIKE='suse'\n",
        'sudo zypper install -y cmake gcc-c++ tbb-devel',
      ],
      [
        'an unknown system',
        'NAME=NixOS\nID=nixos\n',
        "your system's package manager (their Debian names: cmake g++ libtbb-dev)",
      ],
      [
        'no os-release file',
        null,
        "your system's package manager (their Debian names: cmake g++ libtbb-dev)",
      ],
    ];
    let folder;
    before(() => {
      folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zenvora-os-release-'));
    });
    after(() => fs.rmSync(folder, { recursive: true, force: true }));

    const stopLine = (instructions) =>
      'building the addon from source needs packages that are missing: ' +
      `cmake g++ libtbb-dev\nInstall them with:\n  ${instructions}\nthen build again.`;
    const missing = { commands: ['make'], installed: ['make'] };

    for (const [system, text, command] of systems) {
      test(system, () => {
        let file = null;
        if (text !== null) {
          file = path.join(folder, system.replace(/\W+/g, '-'));
          fs.writeFileSync(file, text);
        }
        const stub = stubMachine({ ...missing, osRelease: file && fs.readFileSync(file, 'utf8') });
        buildFromSource(stub);
        assert.deepEqual(stub.calls.at(-1), ['stop', stopLine(command)]);
      });
    }

    test('macOS: the Homebrew form, and the Command Line Tools for a missing compiler', () => {
      const stub = stubMachine({ ...missing, platform: 'darwin', osRelease: null, dpkg: false });
      buildFromSource(stub);
      assert.deepEqual(stub.calls.at(-1), [
        'stop',
        stopLine('brew install cmake\n  xcode-select --install').replace(
          'cmake g++ libtbb-dev',
          'cmake g++',
        ),
      ]);
    });
  });

  test("zenvora-sourcemap build, in a folder whose path holds ';', stops with one line", () => {
    const tree = fs.mkdtempSync(path.join(os.tmpdir(), 'zenvora-a;b-'));
    const files = [
      'bin/zenvora_sourcemap.js',
      'package.json',
      'scripts/build_from_source.js',
      'scripts/package_managers.js',
      'scripts/system_packages.js',
      'scripts/system_packages.txt',
    ];
    for (const file of files) {
      fs.mkdirSync(path.join(tree, path.dirname(file)), { recursive: true });
      fs.copyFileSync(path.join(__dirname, '..', file), path.join(tree, file));
    }
    const result = spawnSync(
      process.execPath,
      [path.join(tree, 'bin', 'zenvora_sourcemap.js'), 'build'],
      {
        encoding: 'utf8',
      },
    );
    fs.rmSync(tree, { recursive: true, force: true });
    assert.equal(result.status, 1);
    assert.equal(
      result.stderr,
      `zenvora-sourcemap: the addon cannot be built from source in ${tree}: ` +
        "CMake cannot take ';' in a path. Install the project in a folder whose path has no ';'.\n",
    );
  });

  test('zenvora-sourcemap without a known command says how it is used, in one line on error', () => {
    const bin = path.join(__dirname, '..', 'bin', 'zenvora_sourcemap.js');
    const help = spawnSync(process.execPath, [bin, '--help'], { encoding: 'utf8' });
    assert.equal(help.status, 0);
    assert.match(help.stdout, /^Usage: zenvora-sourcemap build\n/);
    const unknown = spawnSync(process.execPath, [bin, 'rebuild'], { encoding: 'utf8' });
    assert.equal(unknown.status, 1);
    assert.equal(unknown.stderr, "zenvora-sourcemap: unknown command 'rebuild' (try --help)\n");
  });
});
