#!/usr/bin/env node
// Writes the README's size and speed figures between their markers, from what they measure:
// the prebuilt files in prebuilds/ (`npm run prebuild`), the packed tarball (packed here with
// `npm pack`), and the remapping benchmark's results in build/bench-results/ (`npm run bench`).
// With --check it only says whether the README holds what it would write (exit 1 if not).
'use strict';
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const root = path.resolve(__dirname, '..');
const README = path.join(root, 'README.md');
const PREBUILDS = path.join(root, 'prebuilds', 'linux-x64');
const RESULTS = path.join(root, 'build', 'bench-results');

const kB = (bytes) => `${Math.round(bytes / 1000)} kB`;
const MB = (bytes) => `${(bytes / 1e6).toFixed(1)} MB`;

/** The file sizes of the prebuilt folder: { modules: [[name, bytes]], libraries, total }. */
function prebuiltSizes() {
  if (!fs.existsSync(PREBUILDS))
    throw new Error(`no ${path.relative(root, PREBUILDS)}: run npm run prebuild first`);
  const files = fs
    .readdirSync(PREBUILDS, { withFileTypes: true })
    .filter((entry) => entry.isFile())
    .map((entry) => [entry.name, fs.statSync(path.join(PREBUILDS, entry.name)).size]);
  return {
    modules: files.filter(([name]) => name.endsWith('.node')).sort((a, b) => b[1] - a[1]),
    libraries: files.filter(([name]) => !name.endsWith('.node')).sort((a, b) => b[1] - a[1]),
    total: files.reduce((sum, [, bytes]) => sum + bytes, 0),
  };
}

/** The packed tarball's size and unpacked size, from a real `npm pack`. */
function tarballSizes() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zenvora-figures-'));
  try {
    const [packed] = JSON.parse(
      execFileSync('npm', ['pack', '--json', '--pack-destination', folder], {
        cwd: root,
        encoding: 'utf8',
      }),
    );
    return { size: packed.size, unpackedSize: packed.unpackedSize, files: packed.entryCount };
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

function sizesText() {
  const { modules, libraries, total } = prebuiltSizes();
  const { size, unpackedSize, files } = tarballSizes();
  const named = (list) => list.map(([name, bytes]) => `\`${name}\` ${kB(bytes)}`).join(', ');
  return (
    `The prebuilt folder holds ${modules.length + libraries.length} files of ${MB(total)} besides the ` +
    `licences: the two native ` +
    `modules (${named(modules)}, stripped) and ${libraries.length === 1 ? 'the library' : 'the libraries'} ` +
    `they load (${named(libraries)}). The packed ` +
    `package is ${kB(size)}, ${files} files of ${MB(unpackedSize)} once unpacked, sources for a build ` +
    'from source included; the drop-in package of `npm run pack-remapping` holds the same files.'
  );
}

const FORM_LABELS = {
  text: 'JSON texts, `toString()`',
  encoded: 'objects, encoded mappings',
  decoded: 'objects, decoded mappings',
};

const FORM_SHORT = { text: 'JSON texts', encoded: 'encoded objects', decoded: 'decoded objects' };

function readResults(label) {
  const file = path.join(RESULTS, `remapping-sizes-${label}.json`);
  if (!fs.existsSync(file)) return null;
  return JSON.parse(fs.readFileSync(file, 'utf8'));
}

function speedText() {
  const results = fs.existsSync(RESULTS)
    ? fs.readdirSync(RESULTS).filter((name) => /^remapping-sizes-.*\.json$/.test(name))
    : [];
  const all = results.map((name) =>
    readResults(name.slice('remapping-sizes-'.length, -'.json'.length)),
  );
  const twoCores = all.find((result) => result.label === 'two cores');
  const allCores = all.find((result) => result.label !== 'two cores');
  if (!allCores)
    throw new Error(`no results in ${path.relative(root, RESULTS)}: run npm run bench first`);
  const ms = (value) => value.toFixed(value < 10 ? 2 : value < 100 ? 1 : 0);
  const lines = [
    `| Input | Form | zenvora-sourcemap/remapping | @jridgewell/remapping | Peer / ours | ${twoCores ? 'two cores' : ''} |`,
    '|---|---|---|---|---|---|',
  ];
  for (const row of allCores.rows) {
    const two = twoCores?.rows.find(
      (other) => other.form === row.form && other.megabytes === row.megabytes,
    );
    lines.push(
      `| ${row.megabytes.toFixed(2)} MB | ${FORM_LABELS[row.form]} | ${ms(row.ours.median)} ms ` +
        `(${ms(row.ours.min)}–${ms(row.ours.max)}) | ${ms(row.peer.median)} ms | ${row.ratio.toFixed(1)}× | ` +
        `${two ? `${two.ratio.toFixed(1)}×` : ''} |`,
    );
  }
  const spans = Object.keys(FORM_LABELS).map((form) => {
    const ratios = allCores.rows.filter((row) => row.form === form).map((row) => row.ratio);
    return `${FORM_SHORT[form]} ${Math.min(...ratios).toFixed(1)}–${Math.max(...ratios).toFixed(1)}×`;
  });
  lines.push(
    '',
    `Peer / ours by form, over all sizes (${allCores.label}, Node.js ${allCores.node.slice(1)}): ${spans.join(', ')}.`,
  );
  return lines.join('\n');
}

const SECTIONS = { sizes: sizesText, 'remapping-speed': speedText };

/** `text` with each section's markers holding `write(name)`. */
function withFigures(text, write) {
  for (const name of Object.keys(SECTIONS)) {
    const pattern = new RegExp(
      `(<!-- figures:${name} -->\\n)[\\s\\S]*?(<!-- /figures:${name} -->)`,
    );
    if (!pattern.test(text)) throw new Error(`README.md has no markers for ${name}`);
    text = text.replace(pattern, (_, start, end) => `${start}${write(name)}\n${end}`);
  }
  return text;
}

function main() {
  const current = fs.readFileSync(README, 'utf8');
  const updated = withFigures(current, (name) => SECTIONS[name]());
  if (process.argv.includes('--check')) {
    if (updated !== current) {
      console.error('README.md: the figures differ from what scripts/readme_figures.js writes');
      process.exitCode = 1;
    }
    return;
  }
  fs.writeFileSync(README, updated);
  console.log(
    updated === current ? 'README.md: the figures were up to date' : 'README.md: figures written',
  );
}

module.exports = { withFigures };

if (require.main === module) main();
