#!/usr/bin/env node
// `npm run pack-remapping [-- DESTINATION]`: the remapping entry as a package of its own, for
// putting in place of @jridgewell/remapping with a package manager's overrides. An override
// installs a package under the overridden name and its main entry is what the clients load, so
// the drop-in must have the remapping entry as its main one; zenvora-sourcemap's is `SourceMap`.
// The package holds the same files as zenvora-sourcemap's (prebuilt modules included); only its
// package.json differs. Prints the tarball's path.
'use strict';
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const root = path.resolve(__dirname, '..');

/** The drop-in's package.json, made from zenvora-sourcemap's. */
function remappingManifest(manifest) {
  return {
    name: `${manifest.name}-remapping`,
    version: manifest.version,
    description: `A native drop-in for @jridgewell/remapping: the remapping entry of ${manifest.name}`,
    main: 'lib/remapping/index.js',
    types: './remapping.d.ts',
    exports: { '.': manifest.exports['./remapping'], './package.json': './package.json' },
    license: manifest.license,
    engines: manifest.engines,
    os: manifest.os,
    binary: manifest.binary,
    files: manifest.files,
    // emnapi's runtime, which the WebAssembly build loads with.
    dependencies: manifest.dependencies,
    // No install step, as the main package: a source build is `npx zenvora-sourcemap-remapping build`.
    bin: { [`${manifest.name}-remapping`]: manifest.bin[manifest.name] },
  };
}

/** Packs the drop-in into `destination`; returns the tarball's path. */
function packRemapping(destination) {
  const [listing] = JSON.parse(
    execFileSync('npm', ['pack', '--dry-run', '--json', '--ignore-scripts'], {
      cwd: root,
      encoding: 'utf8',
    }),
  );
  const stage = fs.mkdtempSync(path.join(os.tmpdir(), 'zenvora-remapping-pack-'));
  try {
    for (const { path: file } of listing.files) {
      fs.mkdirSync(path.join(stage, path.dirname(file)), { recursive: true });
      fs.copyFileSync(path.join(root, file), path.join(stage, file));
    }
    const manifest = JSON.parse(fs.readFileSync(path.join(root, 'package.json'), 'utf8'));
    fs.writeFileSync(
      path.join(stage, 'package.json'),
      `${JSON.stringify(remappingManifest(manifest), null, 2)}\n`,
    );
    fs.mkdirSync(destination, { recursive: true });
    const packed = execFileSync(
      'npm',
      ['pack', '--pack-destination', path.resolve(destination), '--silent'],
      {
        cwd: stage,
        encoding: 'utf8',
      },
    );
    return path.join(path.resolve(destination), packed.trim().split('\n').at(-1));
  } finally {
    fs.rmSync(stage, { recursive: true, force: true });
  }
}

module.exports = { packRemapping, remappingManifest };

if (require.main === module) console.log(packRemapping(process.argv[2] ?? root));
