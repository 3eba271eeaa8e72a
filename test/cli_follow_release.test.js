'use strict';
// zenvora-merge --follow releases the maps it read as soon as its walk or trace fails, as the
// remapping entry does: nothing it read stays counted as V8 external memory once the run is over.
const { test, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { makeFolder, writeTree, mapText, generated } = require('./helpers/cli');
const { externalMemory } = require('./helpers/external_memory_probe.js');
const { Warnings } = require('../lib/cli/errors');
const { LocalFiles } = require('../lib/cli/local_files');
const { followTree } = require('../lib/cli/follow_tree');
const { notInWasm } = require('./helpers/build');

const folder = makeFolder('cli-follow-release');
after(() => fs.rmSync(folder, { recursive: true, force: true }));

// A first map large enough that a document left counted cannot hide in the counter's noise.
const large = mapText({ mappings: `AAAA${',CAAC'.repeat(100_000)}`, sources: ['f1.js'] });

// What f1.js's map is in each run: the walk fails on it, the trace fails on it, or all is well.
const cases = [
  [
    'a map that leads back to the first file',
    mapText({ mappings: 'AAAA', sources: ['f0.js'] }),
    /comes back to this file/,
  ],
  ['a map that is no JSON', '{"mappings":', /not valid JSON/],
  [
    'a map whose segment names a source it lacks',
    mapText({ mappings: 'ACAA', sources: ['f2.js'] }),
    /past the end of sources/,
  ],
  ['a good map', mapText({ mappings: 'AAAA', sources: ['f2.js'] }), null],
];

test(
  'a --follow run that fails halfway leaves none of its maps counted',
  { skip: notInWasm.externalMemory },
  (t) => {
    if (externalMemory() === null) return t.skip('no C compiler for the probe module');
    for (const [name, secondMap, fault] of cases) {
      const dir = writeTree(path.join(folder, name.replaceAll(' ', '-')), {
        'f0.js': generated('f0.js.map'),
        'f0.js.map': large,
        'f1.js': generated('f1.js.map'),
        'f1.js.map': secondMap,
        'f2.js': 'original();\n',
      });
      const start = externalMemory();
      const run = () =>
        followTree(path.join(dir, 'f0.js'), new LocalFiles(dir, new Warnings()), {
          outputDir: dir,
        });
      if (fault === null) {
        // Only the live result's own texts stay counted: a few bytes of mappings, no document.
        const { map } = run();
        assert.deepEqual(map.sources, ['f2.js'], name);
        assert.ok(externalMemory() - start < 1000, `${name}: ${externalMemory() - start} bytes`);
      } else {
        assert.throws(run, fault, name);
        assert.equal(externalMemory(), start, name);
      }
    }
  },
);
