'use strict';
// The remapping entry put in place of @jridgewell/remapping with npm "overrides", as the README
// tells a user to: a fresh project installs Babel and svelte (the versions pinned here, from
// npm's cache when it has them) with the drop-in's packed tarball as their remapping, and its
// build gives the same maps as the same build in this repository, where they get the peer.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const { packRemapping } = require('../../scripts/pack_remapping');

const root = path.resolve(__dirname, '..', '..');
const script = path.join(__dirname, '..', 'helpers', 'remapping_clients.mjs');
const overridePlugin = path.join(__dirname, '..', 'helpers', 'babel_override_plugin.mjs');

function run(command, args, cwd) {
  const result = spawnSync(command, args, { cwd, encoding: 'utf8' });
  assert.equal(result.status, 0, `${command} ${args.join(' ')}\n${result.stdout}${result.stderr}`);
  return result.stdout;
}

/**
 * Writes the package `ampproject-client` into `folder`: it depends on @ampproject/remapping as
 * @angular/build does, and calls it as the CommonJS that TypeScript writes for
 * `import remapping from '@ampproject/remapping'`.
 */
function writeAmpprojectClient(folder, version) {
  fs.mkdirSync(folder, { recursive: true });
  const manifest = {
    name: 'ampproject-client',
    version: '1.0.0',
    main: 'index.js',
    dependencies: { '@ampproject/remapping': version },
  };
  fs.writeFileSync(path.join(folder, 'package.json'), JSON.stringify(manifest));
  fs.writeFileSync(
    path.join(folder, 'index.js'),
    'const importDefault = (mod) => (mod && mod.__esModule ? mod : { default: mod });\n' +
      "const remapping_1 = importDefault(require('@ampproject/remapping'));\n" +
      'module.exports = (...args) => (0, remapping_1.default)(...args);\n',
  );
}

/** The maps of the clients' build, run from `folder` (the script is copied there). */
function buildMaps(folder) {
  const copy = path.join(folder, 'remapping_clients.mjs');
  fs.copyFileSync(script, copy);
  fs.copyFileSync(overridePlugin, path.join(folder, 'babel_override_plugin.mjs'));
  return JSON.parse(run(process.execPath, [copy], folder));
}

test('Babel with a generatorOverride, svelte and @ampproject/remapping give the same maps with the package in place of the peers', () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zenvora-override-'));
  fs.mkdirSync(path.join(root, 'build'), { recursive: true });
  const inRepository = fs.mkdtempSync(path.join(root, 'build', 'remapping-clients-'));
  try {
    const tarball = path.basename(packRemapping(work));
    const pinned = require('../../package.json').devDependencies;
    const project = path.join(work, 'project');
    fs.mkdirSync(project);
    const manifest = {
      name: 'override-check',
      private: true,
      dependencies: {
        '@babel/core': pinned['@babel/core'],
        svelte: pinned.svelte,
        'ampproject-client': 'file:./ampproject-client',
      },
      overrides: {
        '@jridgewell/remapping': `file:../${tarball}`,
        // npm resolves a relative path against the folder of a dependency linked from a folder,
        // as ampproject-client is; from the registry's packages, against the project.
        '@ampproject/remapping': `file:${path.join(work, tarball)}`,
      },
    };
    fs.writeFileSync(path.join(project, 'package.json'), JSON.stringify(manifest, null, 2));
    writeAmpprojectClient(path.join(project, 'ampproject-client'), pinned['@ampproject/remapping']);
    // In the repository the client finds the peer in the repository's node_modules.
    writeAmpprojectClient(
      path.join(inRepository, 'node_modules', 'ampproject-client'),
      pinned['@ampproject/remapping'],
    );
    // Scripts are skipped (the package has none; the clients' own are not under test), and without prebuilt modules
    // in the tarball it would build the addon from source.
    run(
      'npm',
      [
        'install',
        '--prefer-offline',
        '--ignore-scripts',
        '--no-audit',
        '--no-fund',
        '--loglevel=error',
      ],
      project,
    );
    const installed = path.join(project, 'node_modules', '@jridgewell', 'remapping');
    if (!fs.existsSync(path.join(installed, 'prebuilds'))) {
      // A checkout without `npm run prebuild`: the developer build stands in, found as a build
      // made in the package.
      fs.mkdirSync(path.join(installed, 'build', 'release'), { recursive: true });
      for (const name of ['zenvora_sourcemap.node', 'zenvora_remapping.node']) {
        fs.copyFileSync(
          path.join(root, 'build', 'release', name),
          path.join(installed, 'build', 'release', name),
        );
      }
    }

    const ours = buildMaps(project);
    const theirs = buildMaps(inRepository);
    const drop = 'zenvora-sourcemap-remapping';
    assert.deepEqual(ours.remapping, { babel: drop, svelte: drop, ampproject: drop });
    assert.deepEqual(theirs.remapping, {
      babel: '@jridgewell/remapping',
      svelte: '@jridgewell/remapping',
      ampproject: '@ampproject/remapping',
    });
    assert.deepStrictEqual(ours.babel, theirs.babel);
    assert.deepStrictEqual(ours.svelte, theirs.svelte);
    assert.deepStrictEqual(ours.ampproject, theirs.ampproject);
    // Each client composed: Babel's maps lead to the first step's sources, svelte's past both
    // preprocessors to the component.
    for (const map of ours.babel) assert.match(map.sourcesContent[0], /greeting|total/);
    assert.deepEqual(ours.svelte[1].sources, ['App.svelte']);
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
    fs.rmSync(inRepository, { recursive: true, force: true });
  }
});
