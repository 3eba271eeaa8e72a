#!/usr/bin/env node
// What a shared object loads, as ldd resolves it, sorted into the C and C++ runtimes that every
// Linux with glibc has, the libraries found in the object's own folder, and the rest. An arm64
// object is resolved on an x64 machine by the arm64 loader itself under qemu (`ld.so --list`).
//   node scripts/linked_libraries.js FILE   prints ldd's lines and fails when a library is not
//                                          found, or found outside FILE's folder and the runtimes
'use strict';
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

// glibc (with its loader and the libraries it split out in the past), libstdc++, libgcc.
const RUNTIME =
  /^(linux-vdso|ld-linux-x86-64|ld-linux-aarch64|libc|libm|libpthread|libdl|librt|libstdc\+\+|libgcc_s)\.so/;

/** The command that lists what `file` loads, as [command, args]: ldd, or arm64's loader under qemu. */
function lddCommand(file) {
  const header = Buffer.alloc(20);
  const fd = fs.openSync(file, 'r');
  fs.readSync(fd, header, 0, header.length, 0);
  fs.closeSync(fd);
  const EM_AARCH64 = 183;
  if (process.arch !== 'arm64' && header.readUInt16LE(18) === EM_AARCH64) {
    return ['qemu-aarch64-static', ['/lib/ld-linux-aarch64.so.1', '--list', file]];
  }
  return ['ldd', [file]];
}

/** ldd's text for `file`. */
function lddText(file) {
  const [command, args] = lddCommand(file);
  return execFileSync(command, args, { encoding: 'utf8' });
}

/** ldd's view of `file`: [{ name, path }] with path null for a library that is not found. */
function lddLines(file) {
  return (
    lddText(file)
      .split('\n')
      .map((line) => line.trim())
      // The loader under qemu lists the vDSO by its address alone.
      .filter((line) => line !== '' && !line.startsWith('('))
      .map((line) => {
        const found = /^(\S+)\s+=>\s+(\S+)/.exec(line);
        if (found) return { name: found[1], path: found[2] === 'not' ? null : found[2] };
        const direct = /^(\S+)\s+\(/.exec(line);
        return { name: path.basename(direct ? direct[1] : line), path: direct ? direct[1] : null };
      })
  );
}

/** The libraries of `file` by kind: { runtime, local, outside, missing }, each a list of lines. */
function classifyLibraries(file) {
  const folder = path.dirname(path.resolve(file));
  const kinds = { runtime: [], local: [], outside: [], missing: [] };
  for (const library of lddLines(file)) {
    if (library.path === null) kinds.missing.push(library);
    else if (RUNTIME.test(library.name)) kinds.runtime.push(library);
    else if (path.dirname(library.path) === folder) kinds.local.push(library);
    else kinds.outside.push(library);
  }
  return kinds;
}

module.exports = { classifyLibraries, lddText, RUNTIME };

if (require.main === module) {
  const file = process.argv[2];
  process.stdout.write(lddText(file));
  const { outside, missing } = classifyLibraries(file);
  const bad = [
    ...missing.map((l) => `${l.name} not found`),
    ...outside.map((l) => `${l.name} => ${l.path}`),
  ];
  if (bad.length > 0) {
    process.stderr.write(
      `${file} loads libraries from outside its folder:\n  ${bad.join('\n  ')}\n`,
    );
    process.exit(1);
  }
}
