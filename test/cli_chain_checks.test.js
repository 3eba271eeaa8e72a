'use strict';
// zenvora-merge MAP... composes whatever it is given, so it warns when the maps do not look like
// one chain given last transformation first, and hints at --follow for a generated file.
const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { examples, runTool, makeFolder, writeTree, mapText, generated } = require('./helpers/cli');

const WARNING = 'zenvora-merge: warning: ';

describe('a chain whose maps do not fit together is composed with a warning', () => {
  let folder;
  before(() => {
    folder = writeTree(makeFolder('cli-chain'), {
      // Two maps of one chain without `file`: nothing to compare, so nothing to say.
      'outer.map': mapText({ mappings: 'AAAA,CAAC', sources: ['inner.js'] }),
      'inner.map': mapText({ mappings: 'AAAA,CAAC', sources: ['original.js'] }),
      // `file` names the generated file relative to the map; sources relative to theirs.
      'dist/outer.map': mapText({
        file: 'outer.js',
        mappings: 'AAAA',
        sources: ['../build/inner.js'],
      }),
      'build/inner.map': mapText({ file: 'inner.js', mappings: 'AAAA', sources: ['original.js'] }),
    });
  });
  after(() => fs.rmSync(folder, { recursive: true, force: true }));

  const fromExamples = (names) => names.map((name) => path.join(examples, name));
  const rows = [
    {
      name: 'the example chain in its order',
      maps: fromExamples(['bundle.min.js.map', 'bundle.js.map', 'greet.js.map']),
      warnings: [],
    },
    {
      name: 'the example chain first step first',
      maps: fromExamples(['greet.js.map', 'bundle.js.map', 'bundle.min.js.map']),
      warnings: [
        /bundle\.js\.map maps "bundle\.js", which is not among the sources of .*greet\.js\.map: are the maps given last transformation first\?$/,
        /bundle\.min\.js\.map maps "bundle\.min\.js", which is not among the sources of .*bundle\.js\.map: /,
        /^16 of the 17 positions of .*greet\.js\.map that have an original lost it through the chain: /,
      ],
    },
    {
      name: 'a chain with a step left out',
      maps: fromExamples(['bundle.min.js.map', 'greet.js.map']),
      warnings: [
        /greet\.js\.map maps "greet\.js", which is not among the sources of .*bundle\.min\.js\.map: /,
      ],
    },
    { name: 'maps without file', maps: ['outer.map', 'inner.map'], warnings: [] },
    {
      name: 'file and sources in other folders',
      maps: ['dist/outer.map', 'build/inner.map'],
      warnings: [],
    },
  ];
  for (const { name, maps, warnings } of rows) {
    test(name, () => {
      const result = runTool(maps, { cwd: folder });
      assert.equal(result.status, 0, result.stderr);
      JSON.parse(result.stdout);
      const said = result.stderr.split('\n').filter(Boolean);
      assert.equal(said.length, warnings.length, result.stderr);
      said.forEach((line, i) => {
        assert.ok(line.startsWith(WARNING), line);
        assert.match(line.slice(WARNING.length), warnings[i]);
      });
    });
  }
});

describe('a generated file named as a map gets a hint to use --follow', () => {
  let folder;
  before(() => {
    folder = writeTree(makeFolder('cli-hint'), {
      'good.map': mapText({ mappings: 'AAAA', sources: ['a.js'] }),
      'app.min.js': generated('app.min.js.map', '!function(){}();'),
      'style.css': 'a{}\n/*# sourceMappingURL=style.css.map */\n',
      'bundle.out': generated('bundle.out.map', 'run();'),
      'broken.map': '{"version":3,',
    });
  });
  after(() => fs.rmSync(folder, { recursive: true, force: true }));

  const rows = [
    { file: 'app.min.js', hint: true },
    { file: 'style.css', hint: true },
    { file: 'bundle.out', hint: true, why: 'it has a sourceMappingURL comment' },
    { file: 'broken.map', hint: false },
  ];
  for (const { file, hint, why } of rows) {
    test(`${file}${why ? ` (${why})` : ''}: ${hint ? 'a hint' : 'no hint'}`, () => {
      const result = runTool(['good.map', file], { cwd: folder });
      assert.equal(result.status, 1);
      const lines = result.stderr.split('\n');
      assert.equal(lines.length, 2, 'one line');
      assert.ok(lines[0].startsWith(`zenvora-merge: ${file} is not valid JSON: `), lines[0]);
      const hinted = lines[0].endsWith(
        `; ${file} looks like a generated file: to follow its comment, use --follow ${file}`,
      );
      assert.equal(hinted, hint, lines[0]);
    });
  }
});
