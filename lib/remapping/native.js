'use strict';
// The remapping entry's native module, found as the package's main addon is: a build made in
// the package, else a prebuilt binary.
const { loadAddon } = require('../load_addon');

module.exports = loadAddon(undefined, 'zenvora_remapping');
