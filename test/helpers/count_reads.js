'use strict';
// Preloaded into a zenvora-merge process (node --require): counts the fs.readFileSync calls per
// real path and writes them, as JSON [[path, count], ...], to the file named by ZV_READS_FILE
// when the process exits.
const fs = require('node:fs');

const readFileSync = fs.readFileSync;
const counts = new Map();
fs.readFileSync = function countedRead(file, ...rest) {
  if (typeof file === 'string') {
    let real = file;
    try {
      real = fs.realpathSync(file);
    } catch {
      // A file that cannot be found is counted under the name it was asked for.
    }
    counts.set(real, (counts.get(real) ?? 0) + 1);
  }
  return readFileSync.call(this, file, ...rest);
};
process.on('exit', () => fs.writeFileSync(process.env.ZV_READS_FILE, JSON.stringify([...counts])));
