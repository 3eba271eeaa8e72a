'use strict';
// Run in a child process of its own: merges 15 texts of about 40 MB each, whose bulk is a field
// the record does not keep, drops everything, collects, and prints the RSS in MiB at the start
// and at the end as JSON. What stays above the start is memory that the reading kept.
const v8 = require('node:v8');
const vm = require('node:vm');
const { SourceMap } = require('./addon.js');

v8.setFlagsFromString('--expose-gc');
const gc = vm.runInNewContext('gc');
const MiB = 1024 * 1024;
const rssMiB = () => Math.round(process.memoryUsage.rss() / MiB);

function mergeLargeTexts() {
  const text = JSON.stringify({ mappings: 'AAAA', sources: ['a.js'], note: 'x'.repeat(40e6) });
  return SourceMap.mergeMaps(Array(15).fill(text)).toString().length;
}

const start = rssMiB();
mergeLargeTexts();
gc();
setImmediate(() => {
  gc();
  process.stdout.write(JSON.stringify({ start, end: rssMiB() }));
});
