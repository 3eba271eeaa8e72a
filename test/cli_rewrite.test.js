'use strict';
// zenvora-merge --write, --inline, --sources-content and "-" (standard input), on copies of the
// example chain in temporary folders.
const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {
  examples,
  runTool,
  makeFolder,
  writeTree,
  mapText,
  generated,
  readExample,
} = require('./helpers/cli');

const URL_PREFIX = 'data:application/json;charset=utf-8;base64,';
const EXAMPLE_FILES = [
  'greet.ts',
  'greet.js',
  'greet.js.map',
  'bundle.js',
  'bundle.js.map',
  'bundle.min.js',
  'bundle.min.js.map',
];
const MINIFIED_CODE = readExample('bundle.min.js').split('\n')[0];
// The example tree composed: what every form below must carry, whatever it is relative to.
const MAPPINGS = JSON.parse(runTool(['-q', '--follow', 'examples/bundle.min.js']).stdout).mappings;

let folder;
before(() => {
  folder = makeFolder('cli-rewrite');
});
after(() => fs.rmSync(folder, { recursive: true, force: true }));

/** A copy of the example chain in a new folder; bundle.min.js's comment replaced by `comment`. */
function exampleCopy(name, comment) {
  const dir = path.join(folder, name);
  fs.mkdirSync(dir);
  for (const file of EXAMPLE_FILES)
    fs.copyFileSync(path.join(examples, file), path.join(dir, file));
  if (comment !== undefined)
    fs.writeFileSync(path.join(dir, 'bundle.min.js'), `${MINIFIED_CODE}\n${comment}\n`);
  return dir;
}

function decodeDataUrl(url) {
  assert.ok(url.startsWith(URL_PREFIX), url.slice(0, 60));
  return JSON.parse(Buffer.from(url.slice(URL_PREFIX.length), 'base64').toString('utf8'));
}

describe('--write and --inline point the generated file at the composed map', () => {
  const rows = [
    {
      name: '--write: the map replaces FILE.map, which the comment names already',
      args: ['--write'],
      comment: '//# sourceMappingURL=bundle.min.js.map',
      mapFile: 'bundle.min.js.map',
      sources: ['greet.ts'],
    },
    {
      name: '--write -o: the map goes where -o says, and the comment follows it',
      args: ['--write', '-o', 'maps/app.map'],
      comment: '//# sourceMappingURL=maps/app.map',
      mapFile: 'maps/app.map',
      sources: ['../greet.ts'],
    },
    {
      name: '--write keeps a block comment a block comment',
      before: '/*# sourceMappingURL=bundle.min.js.map */',
      args: ['--write', '-o', 'app.map'],
      comment: '/*# sourceMappingURL=app.map */',
      mapFile: 'app.map',
      sources: ['greet.ts'],
    },
    {
      name: '--inline: the comment carries the map as a data: URL',
      args: ['--inline'],
      inline: '//# sourceMappingURL=',
      sources: ['greet.ts'],
    },
    {
      name: '--inline in a block comment',
      before: '/*# sourceMappingURL=bundle.min.js.map */',
      args: ['--inline'],
      inline: '/*# sourceMappingURL=',
      sources: ['greet.ts'],
    },
  ];
  rows.forEach((row, index) => {
    test(row.name, () => {
      const dir = exampleCopy(`rewrite_${index}`, row.before);
      fs.mkdirSync(path.join(dir, 'maps'));
      const minifierMap = fs.readFileSync(path.join(dir, 'bundle.min.js.map'), 'utf8');
      const result = runTool(['--follow', 'bundle.min.js', ...row.args], { cwd: dir });
      assert.equal(result.status, 0, result.stderr);
      assert.equal(result.stdout, '');
      const [code, comment, rest] = fs
        .readFileSync(path.join(dir, 'bundle.min.js'), 'utf8')
        .split('\n');
      assert.equal(code, MINIFIED_CODE, 'the code is kept as it was');
      assert.equal(rest, '');
      let map;
      if (row.inline) {
        assert.ok(comment.startsWith(`${row.inline}${URL_PREFIX}`), comment);
        map = decodeDataUrl(comment.slice(row.inline.length).replace(/ \*\/$/, ''));
        assert.equal(
          fs.readFileSync(path.join(dir, 'bundle.min.js.map'), 'utf8'),
          minifierMap,
          'no map file is written',
        );
      } else {
        assert.equal(comment, row.comment);
        map = JSON.parse(fs.readFileSync(path.join(dir, row.mapFile), 'utf8'));
      }
      assert.equal(map.mappings, MAPPINGS);
      assert.deepEqual(map.sources, row.sources);
      assert.deepEqual(map.sourcesContent, [readExample('greet.ts')]);

      // Followed again, the file leads straight to the original through the one composed map.
      const again = runTool(['--follow', 'bundle.min.js'], { cwd: dir });
      assert.equal(again.status, 0, again.stderr);
      assert.match(again.stderr, /^zenvora-merge: a tree of 1 map, 1 original source:/);
      assert.equal(JSON.parse(again.stdout).mappings, MAPPINGS);
    });
  });
});

describe('"-" reads standard input', () => {
  test('MAP...: a map of the chain', () => {
    const named = runTool(['bundle.min.js.map', 'bundle.js.map', 'greet.js.map'], {
      cwd: examples,
    });
    const piped = runTool(['-', 'bundle.js.map', 'greet.js.map'], {
      cwd: examples,
      input: readExample('bundle.min.js.map'),
    });
    assert.equal(piped.status, 0, piped.stderr);
    assert.equal(piped.stdout, named.stdout);
    const broken = runTool(['-', 'greet.js.map'], { cwd: examples, input: '{"version":3,' });
    assert.equal(broken.status, 1);
    assert.match(broken.stderr, /^zenvora-merge: standard input is not valid JSON: /);
  });

  test('--follow -: the generated code, its comment relative to the working directory', () => {
    const code = readExample('bundle.min.js');
    const followed = runTool(['--follow', '-'], { cwd: examples, input: code });
    assert.equal(followed.status, 0, followed.stderr);
    assert.equal(JSON.parse(followed.stdout).mappings, MAPPINGS);
    assert.match(followed.stderr, /\n {2}standard input <- bundle\.min\.js\.map\n/);

    // --inline then writes the code with the map in its comment to standard output.
    const inlined = runTool(['-q', '--follow', '-', '--inline'], { cwd: examples, input: code });
    assert.equal(inlined.status, 0, inlined.stderr);
    const [line, comment, rest] = inlined.stdout.split('\n');
    assert.equal(line, MINIFIED_CODE);
    assert.equal(rest, '');
    assert.equal(decodeDataUrl(comment.slice('//# sourceMappingURL='.length)).mappings, MAPPINGS);
  });
});

describe('--sources-content fills the contents that the maps lack, from files under the root', () => {
  let dir;
  const withoutContent = (name) => {
    const map = JSON.parse(readExample(name));
    delete map.sourcesContent;
    return JSON.stringify(map);
  };
  before(() => {
    dir = exampleCopy('contents');
    writeTree(dir, {
      'greet.js.map': withoutContent('greet.js.map'),
      // A second original: one with its content in its map, one outside the root.
      'extra.js': generated('extra.js.map'),
      'extra.js.map': mapText({
        mappings: ';;;;;;AAAA,ECAA',
        sources: ['kept.ts', '../outside.ts'],
        sourcesContent: ['as the map has it'],
      }),
      'kept.ts': 'as the disk has it',
    });
    fs.writeFileSync(path.join(folder, 'outside.ts'), 'outside the root');
    // bundle.min.js.map names extra.js as a second source: its second line's columns 0 and 1
    // lead to extra.js's line 6, columns 2 and 0 (the last segment before is at line 6, column 2).
    const minified = JSON.parse(readExample('bundle.min.js.map'));
    minified.sources.push('extra.js');
    minified.mappings += ';ACAA,CAAF';
    fs.writeFileSync(path.join(dir, 'bundle.min.js.map'), JSON.stringify(minified));
  });

  test('--follow: an original without content gets its file; one with content keeps it', () => {
    const plain = runTool(['--follow', 'bundle.min.js'], { cwd: dir });
    assert.equal(plain.status, 0, plain.stderr);
    const withoutFill = JSON.parse(plain.stdout);
    assert.deepEqual(withoutFill.sources, ['greet.ts', '../outside.ts', 'kept.ts']);
    assert.deepEqual(withoutFill.sourcesContent, [null, null, 'as the map has it']);

    const filled = runTool(['--sources-content', '--follow', 'bundle.min.js'], { cwd: dir });
    assert.equal(filled.status, 0, filled.stderr);
    const map = JSON.parse(filled.stdout);
    assert.deepEqual(map.sourcesContent, [readExample('greet.ts'), null, 'as the map has it']);
    assert.match(
      filled.stderr,
      /warning: extra\.js\.map: source "\.\.\/outside\.ts": not read, .*outside\.ts lies outside the root /,
    );
  });

  test("MAP...: the first step's map, the last one named, gets the contents of its sources", () => {
    const chain = ['bundle.min.js.map', 'bundle.js.map', 'greet.js.map'];
    const plain = JSON.parse(runTool(chain, { cwd: dir }).stdout);
    assert.deepEqual(plain.sourcesContent, []);
    const result = runTool(['--sources-content', ...chain], { cwd: dir });
    assert.equal(result.status, 0, result.stderr);
    const map = JSON.parse(result.stdout);
    assert.deepEqual(map.sources, ['bundle.js', 'extra.js', 'greet.js', 'greet.ts']);
    assert.deepEqual(map.sourcesContent, ['', '', '', readExample('greet.ts')]);
  });
});

describe('options that do not go together exit with 2', () => {
  const rows = [
    {
      args: ['--write', 'examples/greet.js.map'],
      message: "--write rewrites the generated file's comment: it needs --follow FILE",
    },
    {
      args: ['--inline', 'examples/greet.js.map'],
      message: "--inline rewrites the generated file's comment: it needs --follow FILE",
    },
    {
      args: ['--write', '--inline', '--follow', 'examples/bundle.min.js'],
      message: 'give either --write or --inline, not both',
    },
    {
      args: ['--inline', '-o', 'x.map', '--follow', 'examples/bundle.min.js'],
      message: '--inline writes the map into the generated file: leave out -o',
    },
    {
      args: ['--write', '--url', '--follow', 'examples/bundle.min.js'],
      message: '--write writes the comment itself: leave out --url',
    },
    {
      args: ['--write', '--follow', '-'],
      message: '--write needs a generated file, not standard input',
    },
    {
      args: ['--exclude-content', '--sources-content', 'examples/greet.js.map'],
      message: '--exclude-content and --sources-content contradict each other',
    },
    { args: ['-', '-'], message: 'standard input (-) can be read only once' },
  ];
  for (const { args, message } of rows) {
    test(args.join(' '), () => {
      assert.deepEqual(runTool(args), {
        status: 2,
        stdout: '',
        stderr: `zenvora-merge: ${message}\nTry zenvora-merge --help\n`,
      });
    });
  }
});
