#!/usr/bin/env node
// `npm run prebuild`: the self-contained binary for linux-x64 with glibc, in prebuilds/linux-x64/.
// The addon is built alone, Release with -O3 (CMake preset `prebuild`); every shared library it
// loads beyond glibc, libstdc++ and libgcc is copied next to it, where it finds them through its
// RPATH $ORIGIN; the copyright files of the Debian packages those libraries come from go to
// licenses/, with the licence of simdjson, which each module carries inside. Prints the files' sizes, what ldd resolves, and the newest glibc and libstdc++
// symbol versions they need: the oldest system the binary runs on.
'use strict';
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { currentRuntime } = require('../lib/load_addon');
const { classifyLibraries } = require('./linked_libraries');

const root = path.resolve(__dirname, '..');
// The package's two native modules: the main addon and the remapping entry's.
const MODULES = ['zenvora_sourcemap', 'zenvora_remapping'];

function run(command, args) {
  execFileSync(command, args, { cwd: root, stdio: 'inherit' });
}

function output(command, args) {
  return execFileSync(command, args, { cwd: root, encoding: 'utf8' });
}

/** The Node-API version that the addon is compiled for, as the CMake build defines it. */
function napiVersion() {
  const found = /NAPI_VERSION=(\d+)/.exec(fs.readFileSync(path.join(root, 'node', 'CMakeLists.txt'), 'utf8'));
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
function symbolVersionFloors(files) {
  const floors = {};
  const newer = (a, b) => {
    const [x, y] = [a, b].map((v) => v.split('.').map(Number));
    for (let i = 0; i < Math.max(x.length, y.length); i++) {
      if ((x[i] ?? 0) !== (y[i] ?? 0)) return (x[i] ?? 0) > (y[i] ?? 0);
    }
    return false;
  };
  for (const file of files) {
    for (const [, family, version] of output('objdump', ['-T', file]).matchAll(/\b(GLIBC|GLIBCXX|CXXABI)_([\d.]+)\b/g)) {
      if (floors[family] === undefined || newer(version, floors[family])) floors[family] = version;
    }
  }
  return floors;
}

function prebuild() {
  const runtime = currentRuntime();
  if (runtime.folder !== 'linux-x64' || runtime.libc !== 'glibc') {
    throw new Error('npm run prebuild makes the linux-x64 glibc binary: run it there');
  }
  run('cmake', ['--preset', 'prebuild']);
  run('cmake', ['--build', '--preset', 'prebuild', '--parallel', String(Math.min(os.availableParallelism(), 8))]);

  const out = path.join(root, 'prebuilds', 'linux-x64');
  fs.rmSync(out, { recursive: true, force: true });
  fs.mkdirSync(path.join(out, 'licenses'), { recursive: true });
  const napi = napiVersion();
  const modules = MODULES.map((name) => {
    const built = path.join(root, 'build', 'prebuild', `${name}.node`);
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
  const simdjson = path.dirname(require.resolve('@nozbe/simdjson/package.json', { paths: [root] }));
  fs.copyFileSync(path.join(simdjson, 'LICENSE'), path.join(out, 'licenses', 'simdjson.LICENSE'));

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
  let total = 0;
  for (const file of fs.readdirSync(out, { recursive: true }).map((name) => path.join(out, name))) {
    if (fs.statSync(file).isFile()) total += fs.statSync(file).size;
  }
  process.stdout.write(`\n${path.relative(root, out)}/\n`);
  for (const file of binaries) process.stdout.write(`  ${path.basename(file)}  ${fs.statSync(file).size} bytes\n`);
  process.stdout.write(`  all files, licences included: ${total} bytes\n\nldd ${path.basename(addon)}\n`);
  process.stdout.write(output('ldd', [addon]));
  const floors = symbolVersionFloors(binaries);
  process.stdout.write(`\nneeds: ${Object.entries(floors).map(([f, v]) => `${f}_${v}`).join(', ')}\n`);
}

prebuild();
