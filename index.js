'use strict';
// The package entry: the native addon built by `npm install` (scripts/build.js).
module.exports = require('./build/release/zenvora_sourcemap.node');
