#!/usr/bin/env node
// Reads the AddressSanitizer logs (log_path=<dir>/log) of a Node run with leak detection on and
// fails when a report points at this module: a memory error or undefined behaviour anywhere, or
// a leaked block that our code allocated. Node and V8 (and the C compiler that one test runs)
// leave much of their own heap unreleased at exit by design: walking up from the allocator, a
// block is ours when a frame of our code comes before any frame of Node.
'use strict';
const fs = require('node:fs');
const path = require('node:path');

// Our code: a function of our namespace, an address inside either module (simdjson and
// libstdc++'s templates are compiled into them), or a line of a file of this repository, where
// the sources of every layer of both modules are, and the simdjson that they compile in.
const ROOT = path.resolve(__dirname, '..');
const OUR_FRAME = new RegExp(
  [
    String.raw`\bzenvora::`,
    String.raw`\bzenvora_(sourcemap|remapping)\.node\b`,
    // The repository's folder, its characters taken literally.
    `[\\s(]${(ROOT + path.sep).replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}`,
  ].join('|'),
);
const NODE_FRAME = /\(\/usr\/(local\/)?bin\/node\+0x|\bv8::|\bnode::|\buv_|\bnapi_/;

/** The leak blocks of one log: the lines from a "leak of" header up to the next blank line. */
function leakBlocks(text) {
  const blocks = [];
  let current = null;
  for (const line of text.split('\n')) {
    if (/^(Direct|Indirect) leak of /.test(line)) {
      current = [line];
      blocks.push(current);
    } else if (current && line.trim() === '') {
      current = null;
    } else if (current) {
      current.push(line);
    }
  }
  return blocks;
}

function allocatedByUs(block) {
  const frames = block.filter((line) => /^\s+#\d+ /.test(line)).slice(1);
  const first = frames.find((frame) => OUR_FRAME.test(frame) || NODE_FRAME.test(frame));
  return first !== undefined && OUR_FRAME.test(first);
}

function checkLogs(dir) {
  let failures = 0;
  let nodeLeaks = 0;
  for (const name of fs.readdirSync(dir)) {
    const text = fs.readFileSync(path.join(dir, name), 'utf8');
    if (/ERROR: AddressSanitizer: (?!.*leaks)/.test(text) || /runtime error:/.test(text)) {
      console.error(`${name}: sanitizer report\n${text}`);
      failures += 1;
    }
    for (const block of leakBlocks(text)) {
      if (allocatedByUs(block)) {
        console.error(`${name}: leak of our own allocation\n${block.join('\n')}\n`);
        failures += 1;
      } else {
        nodeLeaks += 1;
      }
    }
  }
  console.log(
    `leak check: ${failures} report(s) of ours, ${nodeLeaks} leak record(s) of Node's own ignored`,
  );
  return failures === 0;
}

if (require.main === module) process.exit(checkLogs(process.argv[2]) ? 0 : 1);

module.exports = { leakBlocks, allocatedByUs };
