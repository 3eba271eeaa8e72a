'use strict';
// Finds the native addon and loads it. A build made inside this copy of the package wins: the
// repository's developer build (build/release), then the build that `zenvora-sourcemap build`
// makes from source (build/addon). Then come the prebuilt binaries in prebuilds/<platform>-<arch>/, named
// `<name>.<tag>...node` with the tags `napi<N>` (needs Node-API N or later) and `glibc` or `musl`.
// When none of those loads (no binary for this platform), the WebAssembly build does: the
// developer's build/wasm/<name>.wasm, else prebuilds/wasm32/<name>.wasm, which runs wherever
// Node.js runs. ZENVORA_FORCE_WASM=1 skips the native files. What loaded is kept per module
// (loadedBuild; the package's `zenvora-sourcemap/build-info`).
const fs = require('node:fs');
const path = require('node:path');

const PACKAGE_ROOT = path.resolve(__dirname, '..');
// The package's main addon; the remapping entry's module is found the same way by its own name.
const ADDON_NAME = 'zenvora_sourcemap';
const LOCAL_BUILDS = ['build/release', 'build/addon'];
const WASM_BUILDS = ['build/wasm', 'prebuilds/wasm32'];
const LIBC_TAGS = ['glibc', 'musl'];

/** The C library of this Linux process, 'glibc' or 'musl'; null elsewhere. */
function detectLibc() {
  if (process.platform !== 'linux') return null;
  return process.report.getReport().header.glibcVersionRuntime ? 'glibc' : 'musl';
}

/** What a prebuilt binary is matched against; `libc` is read only when a file asks for it. */
function currentRuntime() {
  let libc;
  return {
    folder: `${process.platform}-${process.arch}`,
    napi: Number(process.versions.napi),
    get libc() {
      if (libc === undefined) libc = detectLibc();
      return libc;
    },
  };
}

/** The tags of a prebuilt file name: { napi, libc }, or null for a file that is not a prebuilt. */
function parsePrebuiltName(fileName) {
  const parts = fileName.split('.');
  if (parts.length < 3 || parts.at(-1) !== 'node') return null;
  const tags = { napi: 0, libc: null };
  for (const tag of parts.slice(1, -1)) {
    const napi = /^napi(\d+)$/.exec(tag);
    if (napi) tags.napi = Number(napi[1]);
    else if (LIBC_TAGS.includes(tag)) tags.libc = tag;
    else return null;
  }
  return tags;
}

function runsHere(tags, runtime) {
  return tags.napi <= runtime.napi && (tags.libc === null || tags.libc === runtime.libc);
}

/**
 * The prebuilt binaries of module `name` under `root` that suit `runtime`, highest Node-API
 * version first.
 */
function prebuiltCandidates(root = PACKAGE_ROOT, runtime = currentRuntime(), name = ADDON_NAME) {
  const folder = path.join(root, 'prebuilds', runtime.folder);
  if (!fs.existsSync(folder)) return [];
  return fs
    .readdirSync(folder)
    .filter((fileName) => fileName.startsWith(`${name}.`))
    .map((fileName) => ({ file: path.join(folder, fileName), tags: parsePrebuiltName(fileName) }))
    .filter(({ tags }) => tags !== null && runsHere(tags, runtime))
    .sort((a, b) => b.tags.napi - a.tags.napi || a.file.localeCompare(b.file))
    .map(({ file }) => file);
}

/** Every file worth trying, in order: the local builds that exist, then the suitable prebuilts. */
function addonCandidates(root = PACKAGE_ROOT, runtime = currentRuntime(), name = ADDON_NAME) {
  const local = LOCAL_BUILDS.map((dir) => path.join(root, dir, `${name}.node`)).filter((file) =>
    fs.existsSync(file),
  );
  return [...local, ...prebuiltCandidates(root, runtime, name)];
}

/** The WebAssembly files of module `name` under `root` that exist, in the order they are tried. */
function wasmCandidates(root = PACKAGE_ROOT, name = ADDON_NAME) {
  return WASM_BUILDS.map((dir) => path.join(root, dir, `${name}.wasm`)).filter((file) =>
    fs.existsSync(file),
  );
}

/** Whether ZENVORA_FORCE_WASM asks for the WebAssembly build. */
function wasmForced(env = process.env) {
  return env.ZENVORA_FORCE_WASM === '1';
}

// Module name → { kind: 'native' | 'wasm', file }, for every module this process has loaded.
const loaded = new Map();

/** What was loaded for module `name`: { kind: 'native' | 'wasm', file }, or undefined. */
function loadedBuild(name = ADDON_NAME) {
  return loaded.get(name);
}

function firstLine(error) {
  return String(error.message).split('\n')[0];
}

/**
 * Loads the first candidate of module `name` that loads; throws one error that says what was
 * tried and why.
 */
function loadAddon(root = PACKAGE_ROOT, name = ADDON_NAME, env = process.env) {
  const runtime = currentRuntime();
  const failures = [];
  const attempt = (kind, file, load) => {
    try {
      const addon = load(file);
      loaded.set(name, { kind, file });
      return addon;
    } catch (error) {
      failures.push(`  ${path.relative(root, file)}: ${firstLine(error)}`);
      return undefined;
    }
  };
  const forced = wasmForced(env);
  if (!forced) {
    for (const file of addonCandidates(root, runtime, name)) {
      const addon = attempt('native', file, require);
      if (addon !== undefined) return addon;
    }
  }
  for (const file of wasmCandidates(root, name)) {
    const addon = attempt('wasm', file, (wasm) => require('./wasm_addon').loadWasmAddon(wasm));
    if (addon !== undefined) return addon;
  }
  let tried = failures.join('\n');
  if (failures.length === 0) {
    tried = forced
      ? '  ZENVORA_FORCE_WASM=1, and no WebAssembly build'
      : `  no build, and no prebuilt binary for ${runtime.folder}`;
  }
  throw new Error(
    `zenvora-sourcemap: cannot load the native addon\n${tried}\n` +
      'Build it from source: npx zenvora-sourcemap build',
  );
}

module.exports = {
  parsePrebuiltName,
  prebuiltCandidates,
  addonCandidates,
  wasmCandidates,
  wasmForced,
  loadAddon,
  loadedBuild,
  currentRuntime,
};
