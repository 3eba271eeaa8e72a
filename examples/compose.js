'use strict';
// Composes the example chain greet.ts -> greet.js -> bundle.js -> bundle.min.js with the API
// and prints the map that leads from bundle.min.js straight back to greet.ts.
const fs = require('node:fs');
const path = require('node:path');
const { SourceMap } = require('zenvora-sourcemap');

const read = (name) => fs.readFileSync(path.join(__dirname, name), 'utf8');

// Last transformation first: the minifier's map, then the bundler's, then the compiler's.
const merged = SourceMap.mergeMaps([
  read('bundle.min.js.map'),
  read('bundle.js.map'),
  read('greet.js.map'),
]);

console.log(merged.toString());
