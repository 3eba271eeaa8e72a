'use strict';
// Compiles a small C Node-API module at test time with the system C compiler, for tests that
// need native code of their own in the process. Gives null when that is not possible here.
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

function nodeApiIncludeDirs() {
  return [
    path.resolve(process.execPath, '../../include/node'),
    path.resolve(__dirname, '../../node_modules/node-api-headers/include'),
    '/usr/include/node',
  ].filter((dir) => fs.existsSync(path.join(dir, 'node_api.h')));
}

/** The module compiled from the C `source`, loaded; null when it cannot be built. */
function compileAddon(name, source) {
  const includeDirs = nodeApiIncludeDirs();
  if (includeDirs.length === 0) return null;
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), `zv-${name}-`));
  const sourceFile = path.join(dir, `${name}.c`);
  const output = path.join(dir, `${name}.node`);
  fs.writeFileSync(sourceFile, source);
  const compiled = spawnSync(
    process.env.CC || 'cc',
    ['-shared', '-fPIC', '-DNAPI_VERSION=8', `-I${includeDirs[0]}`, '-o', output, sourceFile],
    { encoding: 'utf8' },
  );
  return compiled.status === 0 ? require(output) : null;
}

module.exports = { compileAddon };
