'use strict';
// Runs bin/zenvora_merge.js as a process, and writes the small trees of files its tests use.
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const root = path.resolve(__dirname, '..', '..');
const bin = path.join(root, 'bin', 'zenvora_merge.js');
const examples = path.join(root, 'examples');

/**
 * Runs the tool with `args` in `cwd`, `input` on its standard input, `nodeOptions` given to
 * Node.js and `env` added to the environment; its status (null when `timeout` ms ran out) and
 * outputs.
 */
function runTool(args, { cwd = root, input, nodeOptions = [], env = {}, timeout } = {}) {
  const result = spawnSync(process.execPath, [...nodeOptions, bin, ...args], {
    cwd,
    encoding: 'utf8',
    input,
    env: { ...process.env, ...env },
    timeout,
    maxBuffer: 1 << 30,
  });
  return { status: result.status, stdout: result.stdout, stderr: result.stderr };
}

/** A new empty folder under the system's temporary folder. */
function makeFolder(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `zenvora-${prefix}-`));
}

/**
 * Writes `files` ({ name: text }, names relative to `folder`, folders made as needed) and
 * returns `folder`. A value { link: target } makes a symbolic link instead.
 */
function writeTree(folder, files) {
  for (const [name, value] of Object.entries(files)) {
    const file = path.join(folder, name);
    fs.mkdirSync(path.dirname(file), { recursive: true });
    if (typeof value === 'string') fs.writeFileSync(file, value);
    else fs.symlinkSync(value.link, file);
  }
  return folder;
}

/** A map's JSON text with the given members (version 3 added). */
function mapText(members) {
  return JSON.stringify({ version: 3, ...members });
}

/** A generated file's text: one line of code and its comment. */
function generated(mapUrl, code = 'x;') {
  return `${code}\n//# sourceMappingURL=${mapUrl}\n`;
}

function readExample(name) {
  return fs.readFileSync(path.join(examples, name), 'utf8');
}

module.exports = {
  root,
  bin,
  examples,
  runTool,
  makeFolder,
  writeTree,
  mapText,
  generated,
  readExample,
};
