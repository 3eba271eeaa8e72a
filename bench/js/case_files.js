'use strict';
// The generated cases as files under build/bench-data, so that child processes (peak memory) and
// the C++ stage benchmark read exactly the texts the comparison uses. Files are rewritten only
// when the generator changed since they were written.

const fs = require('node:fs');
const path = require('node:path');
const { CASES } = require('./chains');

const DATA_DIR = path.resolve(__dirname, '../../build/bench-data');
const GENERATOR_FILES = [
  'chains.js',
  'map_text.js',
  'prng.js',
  'source_files.js',
  'transforms.js',
  'vlq.js',
];

function caseDir(name) {
  return path.join(DATA_DIR, name);
}

function newestGeneratorChange() {
  return Math.max(
    ...GENERATOR_FILES.map((file) => fs.statSync(path.join(__dirname, file)).mtimeMs),
  );
}

function isFresh(name) {
  const stamp = path.join(caseDir(name), 'count');
  return fs.existsSync(stamp) && fs.statSync(stamp).mtimeMs > newestGeneratorChange();
}

function mapFile(name, index) {
  return path.join(caseDir(name), `map-${String(index).padStart(2, '0')}.json`);
}

/** Writes every case's texts unless they are already up to date; returns the case names. */
function ensureCaseFiles() {
  for (const [name, make] of Object.entries(CASES)) {
    if (isFresh(name)) continue;
    const { texts } = make();
    fs.rmSync(caseDir(name), { recursive: true, force: true });
    fs.mkdirSync(caseDir(name), { recursive: true });
    texts.forEach((text, i) => fs.writeFileSync(mapFile(name, i), text));
    fs.writeFileSync(path.join(caseDir(name), 'count'), `${texts.length}\n`);
  }
  return Object.keys(CASES);
}

/** The texts of case `name` (last transformation first), read from its files. */
function readCase(name) {
  const count = Number(fs.readFileSync(path.join(caseDir(name), 'count'), 'utf8'));
  const texts = [];
  for (let i = 0; i < count; i++) texts.push(fs.readFileSync(mapFile(name, i), 'utf8'));
  return texts;
}

module.exports = { DATA_DIR, caseDir, ensureCaseFiles, readCase };

if (require.main === module) {
  ensureCaseFiles();
  console.log(`benchmark inputs in ${DATA_DIR}`);
}
