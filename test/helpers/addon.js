'use strict';
// The module under test: the package entry, or the addon file named by ZV_ADDON_PATH (for
// example a sanitizer build), so that the same tests run against either.
module.exports = require(process.env.ZV_ADDON_PATH || '../../index.js');
