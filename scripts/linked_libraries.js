#!/usr/bin/env node
// What a shared object loads, as ldd resolves it, sorted into the C and C++ runtimes that every
// Linux with glibc has, the libraries found in the object's own folder, and the rest.
//   node scripts/linked_libraries.js FILE   prints ldd's lines and fails when a library is not
//                                          found, or found outside FILE's folder and the runtimes
'use strict';
const { execFileSync } = require('node:child_process');
const path = require('node:path');

// glibc (with its loader and the libraries it split out in the past), libstdc++, libgcc.
const RUNTIME = /^(linux-vdso|ld-linux-x86-64|libc|libm|libpthread|libdl|librt|libstdc\+\+|libgcc_s)\.so/;

/** ldd's view of `file`: [{ name, path }] with path null for a library that is not found. */
function lddLines(file) {
  const text = execFileSync('ldd', [file], { encoding: 'utf8' });
  return text
    .split('\n')
    .map((line) => line.trim())
    .filter((line) => line !== '')
    .map((line) => {
      const found = /^(\S+)\s+=>\s+(\S+)/.exec(line);
      if (found) return { name: found[1], path: found[2] === 'not' ? null : found[2] };
      const direct = /^(\S+)\s+\(/.exec(line);
      return { name: path.basename(direct ? direct[1] : line), path: direct ? direct[1] : null };
    });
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

module.exports = { classifyLibraries, RUNTIME };

if (require.main === module) {
  const file = process.argv[2];
  process.stdout.write(execFileSync('ldd', [file], { encoding: 'utf8' }));
  const { outside, missing } = classifyLibraries(file);
  const bad = [...missing.map((l) => `${l.name} not found`), ...outside.map((l) => `${l.name} => ${l.path}`)];
  if (bad.length > 0) {
    process.stderr.write(`${file} loads libraries from outside its folder:\n  ${bad.join('\n  ')}\n`);
    process.exit(1);
  }
}
