#!/usr/bin/env node
// `zenvora-sourcemap build`: builds the native addon from source inside the installed package,
// for a platform without a prebuilt binary that would rather not run the WebAssembly build.
'use strict';

const USAGE = `Usage: zenvora-sourcemap build

  build   build the native addon from source into the package's build/addon, which is then
          loaded before the prebuilt binaries and the WebAssembly build (needs CMake, a C++20
          compiler, make, oneTBB's development files and simdjson's source from npm)`;

function main(args) {
  if (args.length === 1 && args[0] === 'build') {
    require('../scripts/build_from_source').buildFromSource();
    return 0;
  }
  if (args.length === 0 || args[0] === '--help' || args[0] === '-h') {
    process.stdout.write(`${USAGE}\n`);
    return args.length === 0 ? 1 : 0;
  }
  process.stderr.write(`zenvora-sourcemap: unknown command '${args.join(' ')}' (try --help)\n`);
  return 1;
}

process.exitCode = main(process.argv.slice(2));
