'use strict';
// Each record's native size is reported to V8 as external memory, so that a loop which makes
// large results and drops them is collected before its RSS runs away. Each instance of a 10 MB
// map holds about 40 MiB natively; 32 rounds that kept them all would add over 1 GiB. Sanitizer
// runs raise the allowed growth with ZV_RELIABILITY_RSS_ALLOWANCE_MIB, as AddressSanitizer holds
// freed blocks in its quarantine.
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const path = require('node:path');
const { test } = require('node:test');
const { notInWasm } = require('../helpers/build.js');

const script = path.join(__dirname, '..', 'helpers', 'drop_large_merges.js');
const ALLOWANCE_MIB = 512 + Number(process.env.ZV_RELIABILITY_RSS_ALLOWANCE_MIB ?? 0);

test(
  'large results dropped in a loop are collected as their native memory grows',
  { skip: notInWasm.rss },
  () => {
    for (const mode of ['merge', 'copy']) {
      const child = spawnSync(process.execPath, [script, mode], { encoding: 'utf8' });
      assert.equal(child.signal, null, child.stderr);
      assert.equal(child.status, 0, child.stderr);
      const { firstMiB, peakMiB } = JSON.parse(child.stdout);
      const growth = peakMiB - firstMiB;
      assert.ok(growth < ALLOWANCE_MIB, `${mode}: RSS grew by ${growth.toFixed(0)} MiB`);
    }
  },
);

test('a loop that never yields keeps only the encoded form of each result it wrote', () => {
  // Every dropped result stays until the loop ends. The decoded entries of its map take four
  // times the size of the mappings text; once its document is written it keeps only that text.
  const rounds = 24;
  const child = spawnSync(
    process.execPath,
    [script, 'toString', String(rounds), '2000', 'no-yield'],
    {
      encoding: 'utf8',
    },
  );
  assert.equal(child.signal, null, child.stderr);
  assert.equal(child.status, 0, child.stderr);
  const { textMiB, firstMiB, peakMiB } = JSON.parse(child.stdout);
  const perRound = (peakMiB - firstMiB) / (rounds - 1);
  const allowance = Number(process.env.ZV_RELIABILITY_RSS_ALLOWANCE_MIB ?? 0) / (rounds - 1);
  const grew = `${perRound.toFixed(1)} MiB a round for a ${textMiB.toFixed(1)} MiB text`;
  assert.ok(perRound < 2.5 * textMiB + allowance, grew);
});
