'use strict';
// The remapping entry's native module, built beside the package's main addon.
const path = require('node:path');

module.exports = require(path.join(__dirname, '..', '..', 'build', 'release', 'zenvora_remapping.node'));
