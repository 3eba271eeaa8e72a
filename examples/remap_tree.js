'use strict';
// Composes the same example through zenvora-sourcemap/remapping: starting from the minifier's
// map, the loader hands over the map of every source that has one, and the result leads from
// bundle.min.js straight back to greet.ts.
const fs = require('node:fs');
const path = require('node:path');
const remapping = require('zenvora-sourcemap/remapping');

const read = (name) => fs.readFileSync(path.join(__dirname, name), 'utf8');
const mapOf = (file) => path.join(__dirname, `${file}.map`);

const merged = remapping(read('bundle.min.js.map'), (file) =>
  fs.existsSync(mapOf(file)) ? fs.readFileSync(mapOf(file), 'utf8') : null,
);

console.log(merged.toString());
