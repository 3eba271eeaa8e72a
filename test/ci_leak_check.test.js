'use strict';
// The leak check of CI's sanitizer run takes a leaked block for ours when a frame of either
// module, or of any of our layers' sources, comes before any frame of Node.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { leakBlocks, allocatedByUs } = require('../scripts/ci_leak_check');

const block = (...frames) =>
  leakBlocks(
    [
      'Direct leak of 64 byte(s) in 1 object(s) allocated from:',
      '    #0 0x7f0 in operator new(unsigned long) (/usr/lib/x86_64-linux-gnu/libasan.so.8+0xdb)',
      ...frames.map((frame, i) => `    #${i + 1} 0x7f1 in ${frame}`),
      '',
    ].join('\n'),
  )[0];

const NODE = 'v8::internal::Heap::Allocate() (/usr/local/bin/node+0x12)';
const cases = [
  [
    'a function of our namespace',
    'zenvora::remap::MapDocument::read() /r/remap/src/map_document.cpp:90',
    true,
  ],
  ['an address in the main module', '(/p/build/asan-addon/zenvora_sourcemap.node+0x4f)', true],
  [
    'an address in the remapping module',
    'simdjson::dom::parser::allocate() (/p/build/asan-addon/zenvora_remapping.node+0x9a)',
    true,
  ],
  ['a line of the record reader', 'read_with() /p/record/src/fast_record_reader.cpp:112', true],
  ['a line of the remapping binding', 'read_method() /p/node/remapping/read_method.cpp:40', true],
  ['a frame of Node only', NODE, false],
];

for (const [name, frame, ours] of cases) {
  test(`a block allocated through ${name} is ${ours ? '' : 'not '}ours`, () => {
    assert.equal(allocatedByUs(block(frame, NODE)), ours);
  });
}

test("a frame of Node before ours makes the block Node's", () => {
  assert.equal(allocatedByUs(block(NODE, '(/p/zenvora_remapping.node+0x9a)')), false);
});
