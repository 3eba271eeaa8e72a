'use strict';
// The remapping entry under test, over its release native module or the one named by
// ZV_REMAPPING_ADDON_PATH (for example a sanitizer build), so that the same tests run on either.
const Module = require('node:module');

const nativePath = require.resolve('../../lib/remapping/native.js');
if (process.env.ZV_REMAPPING_ADDON_PATH && !require.cache[nativePath]) {
  const preloaded = new Module(nativePath, module);
  preloaded.filename = nativePath;
  preloaded.exports = require(process.env.ZV_REMAPPING_ADDON_PATH);
  preloaded.loaded = true;
  require.cache[nativePath] = preloaded;
}

module.exports = { remapping: require('../../lib/remapping'), native: require(nativePath) };
