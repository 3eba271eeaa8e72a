'use strict';
// Inputs made to be costly, timed with ours alone: names that share one hash of the standard
// library against ordinary names of the same length, and chains whose every link names its own
// source; then the RSS that stays after reading fifteen texts of 40 MB, in a child process.

const { execFileSync } = require('node:child_process');
const path = require('node:path');
const { ADDON_PATH } = require('./build_dir');
const { ours } = require('./contenders');
const { timeAlternating } = require('./timing');
const { collidingNames } = require('../../test/helpers/colliding_names');
const { ownSourceChain } = require('../../test/reliability/chains');

const NAME_COUNT = 80_000;

function namesText(names) {
  return [JSON.stringify({ mappings: 'AAAAA', sources: ['a.js'], names })];
}

async function hostileInputs() {
  const colliding = collidingNames(NAME_COUNT);
  const ordinary = colliding.map((_, i) => `ordinary_name_${i}`.padEnd(32, '_'));
  const cases = [
    ['80,000 colliding names', namesText(colliding)],
    ['80,000 ordinary names', namesText(ordinary)],
    ['5,000 links, own sources', ownSourceChain(5_000)],
    ['20,000 links, own sources', ownSourceChain(20_000)],
  ];
  for (const [name, texts] of cases) {
    const { ours: ms } = await timeAlternating({ ours }, texts, { warmup: 1, runs: 5 });
    console.log(`${name.padEnd(28)} ${ms.toFixed(1).padStart(9)} ms`);
  }
  const child = path.join(__dirname, '..', '..', 'test', 'helpers', 'large_texts_rss.js');
  const env = { ...process.env, ZV_ADDON_PATH: ADDON_PATH };
  const { start, end } = JSON.parse(
    execFileSync(process.execPath, [child], { encoding: 'utf8', env }),
  );
  console.log(`RSS after 15 texts of 40 MB: ${end} MiB (${start} MiB at start)`);
}

if (require.main === module) hostileInputs();

module.exports = { hostileInputs };
