#!/usr/bin/env node
// `npm start`: builds what is missing, then composes the example chain in examples/ with the
// command line tool, printing the chain it followed (standard error) and the composed map.
'use strict';
const { spawnSync } = require('node:child_process');
const path = require('node:path');

const root = path.resolve(__dirname, '..');

function runNode(args) {
  const result = spawnSync(process.execPath, args, { cwd: root, stdio: 'inherit' });
  if (result.status !== 0) process.exit(result.status ?? 1);
}

runNode([path.join('scripts', 'build.js')]);
process.stderr.write('\n$ zenvora-merge --follow examples/bundle.min.js\n');
runNode([path.join('bin', 'zenvora_merge.js'), '--follow', path.join('examples', 'bundle.min.js')]);
