'use strict';
// The package entry: the native addon, built here or prebuilt (see lib/load_addon.js).
module.exports = require('./lib/load_addon').loadAddon();
