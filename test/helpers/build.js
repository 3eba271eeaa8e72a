'use strict';
// Which build of the addon the tests run against: `wasm` is true when it is the WebAssembly
// build (ZENVORA_FORCE_WASM=1, or no native build for this machine).
const { loadedBuild } = require('../../lib/load_addon');
require('./addon.js');

const wasm = !process.env.ZV_ADDON_PATH && loadedBuild()?.kind === 'wasm';

module.exports = {
  wasm,
  // What the WebAssembly build cannot be asked, for tests to skip: other native code sees another
  // Node-API's objects, and its memory only grows (what it frees is reused inside it).
  notInWasm: {
    foreign:
      wasm &&
      'the WebAssembly build has its own Node-API (emnapi): native code sees none of its wraps, tags or externals',
    receiver:
      wasm &&
      "the WebAssembly build's methods are not V8 templates with a receiver signature; the method refuses the receiver itself",
    rss:
      wasm &&
      "the WebAssembly build's memory only grows: what it frees is reused inside it, not given back to the system",
    externalMemory: wasm && "emnapi's napi_adjust_external_memory reports nothing to V8",
  },
};
