'use strict';
// The record reader's per-thread parser gives back the buffers it grew for a large text: after
// merging fifteen texts of 40 MB and collecting, the process keeps little above its starting
// RSS, where it kept about 40 MB for each pool thread before. Measured in a child process of its
// own so that no other test's memory counts. Sanitizer runs raise the allowance with
// ZV_RELIABILITY_RSS_ALLOWANCE_MIB, since their quarantine holds freed blocks.
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const path = require('node:path');
const { test } = require('node:test');
const { notInWasm } = require('../helpers/build.js');

const ALLOWANCE_MIB = Math.max(160, Number(process.env.ZV_RELIABILITY_RSS_ALLOWANCE_MIB ?? 0));

test(
  'reading large texts leaves no pool thread holding memory sized to them',
  { skip: notInWasm.rss },
  () => {
    const child = path.join(__dirname, '..', 'helpers', 'large_texts_rss.js');
    const { start, end } = JSON.parse(
      execFileSync(process.execPath, [child], { encoding: 'utf8' }),
    );
    assert.ok(end - start < ALLOWANCE_MIB, `RSS grew from ${start} MiB to ${end} MiB`);
  },
);
