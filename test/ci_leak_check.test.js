'use strict';
// The leak check of CI's sanitizer run takes a leaked block for ours when a frame of either
// module, or of any source file of this repository, comes before any frame of Node.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { leakBlocks, allocatedByUs } = require('../scripts/ci_leak_check');

const root = path.resolve(__dirname, '..');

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
// Frames as the symbolizer prints them: a function, then its source line or its module.
const cases = [
  ['a function of our namespace', 'zenvora::tree::MapDocument::read() /r/x.cpp:90', true],
  ['an address in the main module', '(/p/build/asan-addon/zenvora_sourcemap.node+0x4f)', true],
  [
    'an address in the remapping module',
    'simdjson::dom::parser::allocate() (/p/build/asan-addon/zenvora_remapping.node+0x9a)',
    true,
  ],
  // Lines of every layer, in functions outside our namespace (a lambda's operator, an entry
  // point, a third-party template compiled into a module).
  ['a line of the engine', `operator() ${root}/sourcemap/src/compose.cpp:40`, true],
  ['a line of the parallel layer', `operator() ${root}/parallel/src/piece_stages.cpp:7`, true],
  ['a line of the map-text readers', `read_with() ${root}/formats/src/vlq_map.cpp:112`, true],
  ['a line of the chain model', `operator() ${root}/chain/src/pipeline.cpp:31`, true],
  ['a line of the tree model', `operator() ${root}/tree/src/trace_tree.cpp:50`, true],
  ['a line of the shared binding', `napi_value f() ${root}/node/common/js_string.cpp:20`, true],
  [
    'a line of the main module',
    `napi_register_module_v1 ${root}/node/sourcemap/module.cpp:9`,
    true,
  ],
  [
    'a line of the remapping module',
    `read_method() ${root}/node/remapping/read_method.cpp:40`,
    true,
  ],
  [
    'a line of the simdjson that the modules compile in',
    `simdjson::internal::allocate() ${root}/node_modules/@nozbe/simdjson/simdjson.cpp:80`,
    true,
  ],
  // The same folder names elsewhere are not ours.
  ['a line of another checkout', 'operator() /elsewhere/tree/src/trace_tree.cpp:50', false],
  [
    'a libstdc++ header alone',
    'std::vector<int>::push_back() /usr/include/c++/12/bits/x.h:1',
    false,
  ],
  ['a frame of Node only', NODE, false],
];

for (const [name, frame, ours] of cases) {
  test(`a block allocated through ${name} is ${ours ? '' : 'not '}ours`, () => {
    assert.equal(allocatedByUs(block(frame, NODE)), ours);
  });
}

test("a frame of Node before ours makes the block Node's", () => {
  assert.equal(allocatedByUs(block(NODE, '(/p/zenvora_remapping.node+0x9a)')), false);
  assert.equal(allocatedByUs(block(NODE, `f() ${root}/tree/src/trace_tree.cpp:50`)), false);
});
