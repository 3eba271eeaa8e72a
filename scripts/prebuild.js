#!/usr/bin/env node
// `npm run prebuild`: every binary this machine can build, into prebuilds/, so that `npm pack`
// after it makes the tarball that users get.
// - prebuilds/linux-x64/ and prebuilds/linux-arm64/ (glibc): the addon built alone, Release with
//   -O3 (CMake presets `prebuild` and `arm64-prebuild`, the second cross-compiled); every shared
//   library it loads beyond glibc, libstdc++ and libgcc is copied next to it, where it finds them
//   through its RPATH $ORIGIN; the copyright files of the Debian packages those libraries come
//   from go to licenses/, with the licence of simdjson, which each module carries inside.
// - prebuilds/wasm32/: the WebAssembly build of both modules (preset `wasm`), for every other
//   platform, with the licences of what is compiled into it.
// A target whose toolchain is missing is skipped with a note, unless ZV_PREBUILD_ALL=1 (CI).
// Prints the files' sizes, what ldd resolves, and the newest glibc and libstdc++ symbol versions
// the native ones need: the oldest system each runs on.
'use strict';
const { execFileSync, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { currentRuntime } = require('../lib/load_addon');
const { classifyLibraries, lddText } = require('./linked_libraries');
const { ensureDevDependencies } = require('./ensure_dev_dependencies');

const root = path.resolve(__dirname, '..');
// The package's two native modules: the main addon and the remapping entry's.
const MODULES = ['zenvora_sourcemap', 'zenvora_remapping'];

function run(command, args) {
  execFileSync(command, args, { cwd: root, stdio: 'inherit' });
}

function output(command, args) {
  return execFileSync(command, args, { cwd: root, encoding: 'utf8' });
}

function hasCommand(command) {
  return spawnSync(command, ['--version'], { stdio: 'ignore' }).status === 0;
}

/** The Node-API version that the addon is compiled for, as the CMake build defines it. */
function napiVersion() {
  const found = /NAPI_VERSION=(\d+)/.exec(
    fs.readFileSync(path.join(root, 'node', 'CMakeLists.txt'), 'utf8'),
  );
  if (!found) throw new Error('node/CMakeLists.txt defines no NAPI_VERSION');
  return Number(found[1]);
}

/** The Debian package that installed `file`, by dpkg's file list. */
function owningPackage(file) {
  return output('dpkg-query', ['-S', fs.realpathSync(file)]).split(':')[0];
}

/** Copies the copyright file of `pkg`, and the common licence texts it points to, to `dir`. */
function copyLicenses(pkg, dir) {
  const copyright = fs.readFileSync(`/usr/share/doc/${pkg}/copyright`, 'utf8');
  fs.writeFileSync(path.join(dir, `${pkg}.copyright`), copyright);
  for (const [, name] of copyright.matchAll(/\/usr\/share\/common-licenses\/([\w.+-]*\w)/g)) {
    fs.copyFileSync(`/usr/share/common-licenses/${name}`, path.join(dir, name));
  }
}

/** The newest version of each symbol version family (GLIBC, GLIBCXX, CXXABI) that `files` need. */
function symbolVersionFloors(files, objdump) {
  const floors = {};
  const newer = (a, b) => {
    const [x, y] = [a, b].map((v) => v.split('.').map(Number));
    for (let i = 0; i < Math.max(x.length, y.length); i++) {
      if ((x[i] ?? 0) !== (y[i] ?? 0)) return (x[i] ?? 0) > (y[i] ?? 0);
    }
    return false;
  };
  for (const file of files) {
    for (const [, family, version] of output(objdump, ['-T', file]).matchAll(
      /\b(GLIBC|GLIBCXX|CXXABI)_([\d.]+)\b/g,
    )) {
      if (floors[family] === undefined || newer(version, floors[family])) floors[family] = version;
    }
  }
  return floors;
}

// The binaries this machine can build: the folder under prebuilds/, the CMake preset, the tools
// it needs, the objdump that reads its symbol versions.
const NATIVE_TARGETS = [
  { folder: 'linux-x64', preset: 'prebuild', tools: ['g++'], objdump: 'objdump' },
  {
    folder: 'linux-arm64',
    preset: 'arm64-prebuild',
    tools: ['aarch64-linux-gnu-g++', 'qemu-aarch64-static'],
    objdump: 'aarch64-linux-gnu-objdump',
  },
];
const WASM_TARGET = { folder: 'wasm32', preset: 'wasm', tools: ['emcc'] };

function build(preset) {
  run('cmake', ['--preset', preset]);
  run('cmake', [
    '--build',
    '--preset',
    preset,
    '--parallel',
    String(Math.min(os.availableParallelism(), 8)),
  ]);
}

/** Empties prebuilds/<folder>/ and makes its licenses/ folder; returns the folder. */
function freshFolder(folder) {
  const out = path.join(root, 'prebuilds', folder);
  fs.rmSync(out, { recursive: true, force: true });
  fs.mkdirSync(path.join(out, 'licenses'), { recursive: true });
  return out;
}

/** The folder of the npm package `name` that the repository installed. */
function packageFolder(name) {
  return path.dirname(require.resolve(`${name}/package.json`, { paths: [root] }));
}

function folderBytes(out) {
  let total = 0;
  for (const file of fs.readdirSync(out, { recursive: true }).map((name) => path.join(out, name))) {
    if (fs.statSync(file).isFile()) total += fs.statSync(file).size;
  }
  return total;
}

function report(out, binaries) {
  process.stdout.write(`\n${path.relative(root, out)}/\n`);
  for (const file of binaries)
    process.stdout.write(`  ${path.basename(file)}  ${fs.statSync(file).size} bytes\n`);
  process.stdout.write(`  all files, licences included: ${folderBytes(out)} bytes\n`);
}

function prebuildNative(target) {
  build(target.preset);
  const out = freshFolder(target.folder);
  const napi = napiVersion();
  const modules = MODULES.map((name) => {
    const built = path.join(root, 'build', target.preset, `${name}.node`);
    const file = path.join(out, `${name}.napi${napi}.glibc.node`);
    fs.copyFileSync(built, file);
    const { outside, missing } = classifyLibraries(built);
    if (missing.length > 0) throw new Error(`not found: ${missing.map((l) => l.name).join(' ')}`);
    for (const library of outside) {
      if (fs.existsSync(path.join(out, library.name))) continue;
      fs.copyFileSync(library.path, path.join(out, library.name));
      copyLicenses(owningPackage(library.path), path.join(out, 'licenses'));
    }
    return file;
  });

  // simdjson is compiled into each module from the npm package the repository pins.
  fs.copyFileSync(
    path.join(packageFolder('@nozbe/simdjson'), 'LICENSE'),
    path.join(out, 'licenses', 'simdjson.LICENSE'),
  );

  const local = new Map();
  for (const file of modules) {
    const carried = classifyLibraries(file);
    if (carried.outside.length > 0 || carried.missing.length > 0) {
      throw new Error(`${file} still loads libraries from outside its folder`);
    }
    for (const library of carried.local) local.set(library.path, library);
  }
  const addon = modules[0];
  const binaries = [...modules, ...[...local.values()].map((l) => l.path)];
  report(out, binaries);
  process.stdout.write(`\nldd ${path.basename(addon)}\n${lddText(addon)}`);
  const floors = symbolVersionFloors(binaries, target.objdump);
  process.stdout.write(
    `\nneeds: ${Object.entries(floors)
      .map(([f, v]) => `${f}_${v}`)
      .join(', ')}\n`,
  );
}

function prebuildWasm() {
  build(WASM_TARGET.preset);
  const out = freshFolder(WASM_TARGET.folder);
  const modules = MODULES.map((name) => {
    const file = path.join(out, `${name}.wasm`);
    fs.copyFileSync(path.join(root, 'build', WASM_TARGET.preset, `${name}.wasm`), file);
    return file;
  });
  // Compiled in: simdjson, emnapi's C part, and emscripten's C and C++ libraries.
  const licenses = path.join(out, 'licenses');
  fs.copyFileSync(
    path.join(packageFolder('@nozbe/simdjson'), 'LICENSE'),
    path.join(licenses, 'simdjson.LICENSE'),
  );
  fs.copyFileSync(
    path.join(packageFolder('emnapi'), 'LICENSE'),
    path.join(licenses, 'emnapi.LICENSE'),
  );
  copyLicenses(owningPackage(output('which', ['emcc']).trim()), licenses);
  report(out, modules);
}

function prebuild() {
  const runtime = currentRuntime();
  if (runtime.folder !== 'linux-x64' || runtime.libc !== 'glibc') {
    throw new Error('npm run prebuild makes its binaries on linux-x64 with glibc: run it there');
  }
  // emnapi and simdjson's source come from the development dependencies.
  ensureDevDependencies();
  const all = process.env.ZV_PREBUILD_ALL === '1';
  const skipped = [];
  for (const target of [...NATIVE_TARGETS, WASM_TARGET]) {
    const missing = target.tools.filter((tool) => !hasCommand(tool));
    if (missing.length > 0) {
      if (all) throw new Error(`prebuilds/${target.folder}: missing ${missing.join(' ')}`);
      skipped.push(`prebuilds/${target.folder} (missing ${missing.join(' ')})`);
      continue;
    }
    if (target === WASM_TARGET) prebuildWasm();
    else prebuildNative(target);
  }
  if (skipped.length > 0) process.stdout.write(`\nskipped: ${skipped.join(', ')}\n`);
}

prebuild();
