#!/usr/bin/env node
// Runs the whole node --test suite on every Node.js line of scripts/node_lines.txt, with the
// official binaries from the npm packages node-linux-<arch>@<version>, installed into
// build/node/<version>/ on first use (from the registry, or the npm cache). The machine's own
// Node.js runs the suite in `npm test`. Prints one line of counts per version and exits non-zero
// when any version fails.
// Usage: node scripts/node_matrix.js [--print-path VERSION [PLATFORM ARCH]]
'use strict';
const { execFileSync, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const root = path.resolve(__dirname, '..');
const LINES_FILE = path.join(__dirname, 'node_lines.txt');

/** The pinned versions of node_lines.txt, in file order. */
function nodeLines(text = fs.readFileSync(LINES_FILE, 'utf8')) {
  return text
    .split('\n')
    .map((line) => line.trim())
    .filter((line) => line !== '' && !line.startsWith('#'));
}

/**
 * The node executable of `version` (a pinned version or an npm range) for `platform` and `arch`,
 * installed from the npm package node-<linux|win>-<arch> when missing. npm refuses a package for
 * another system unless forced; --os and --cpu pick its binary.
 */
function nodeExecutable(version, platform = process.platform, arch = process.arch) {
  const system = platform === 'win32' ? 'win' : platform;
  const pkg = `node-${system}-${arch}`;
  const prefix = path.join(root, 'build', 'node', `${version}-${system}-${arch}`);
  const executable = path.join(
    prefix,
    'node_modules',
    pkg,
    'bin',
    platform === 'win32' ? 'node.exe' : 'node',
  );
  if (!fs.existsSync(executable)) {
    const foreign = platform !== process.platform || arch !== process.arch;
    fs.mkdirSync(prefix, { recursive: true });
    execFileSync(
      'npm',
      [
        'install',
        '--prefix',
        prefix,
        '--no-save',
        '--no-audit',
        '--no-fund',
        '--no-package-lock',
        `--os=${platform}`,
        `--cpu=${arch}`,
        ...(foreign ? ['--force'] : []),
        `${pkg}@${version}`,
      ],
      { stdio: ['ignore', 'ignore', 'inherit'] },
    );
  }
  return executable;
}

/** The counts of a node --test run's closing lines: { tests, pass, fail, … }. */
function summaryCounts(output) {
  const counts = {};
  for (const [, key, value] of output.matchAll(
    /^# (tests|pass|fail|cancelled|skipped|todo) (\d+)$/gm,
  )) {
    counts[key] = Number(value);
  }
  return counts;
}

function runMatrix() {
  const results = [];
  for (const version of nodeLines()) {
    const node = nodeExecutable(version);
    process.stdout.write(`== node --test on Node.js ${version}\n`);
    // TAP on every line: newer lines default to another reporter when output is not a terminal.
    const run = spawnSync(
      node,
      [path.join(__dirname, 'run_node_tests.js'), '--test-reporter=tap'],
      {
        cwd: root,
        encoding: 'utf8',
        maxBuffer: 256 * 1024 * 1024,
      },
    );
    process.stdout.write(run.stdout);
    process.stderr.write(run.stderr);
    results.push({
      version,
      status: run.status,
      signal: run.signal,
      counts: summaryCounts(run.stdout),
    });
  }
  process.stdout.write('\nNode.js matrix:\n');
  for (const { version, status, signal, counts } of results) {
    const outcome = status === 0 ? 'ok' : `FAILED (${signal ?? `exit ${status}`})`;
    process.stdout.write(
      `  ${version}: ${counts.pass ?? 0} passed, ${counts.fail ?? 0} failed, ${counts.skipped ?? 0} skipped of ${counts.tests ?? 0}: ${outcome}\n`,
    );
  }
  return results.every(({ status }) => status === 0);
}

if (require.main === module) {
  if (process.argv[2] === '--print-path') {
    process.stdout.write(`${nodeExecutable(...process.argv.slice(3, 6))}\n`);
  } else {
    process.exit(runMatrix() ? 0 : 1);
  }
}

module.exports = { nodeLines, nodeExecutable, summaryCounts };
