'use strict';
// Runs bin/zenvora_merge.js as a process on the example chain in examples/ and on small chains
// written to a temporary folder.
const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { root, examples, runTool: run, readExample } = require('./helpers/cli');

const URL_PREFIX = 'data:application/json;charset=utf-8;base64,';

function runTool(args, cwd = root) {
  return run(args, { cwd });
}

// The example chain composed: greet.ts -> greet.js -> bundle.js -> bundle.min.js.
const EXAMPLE_DOCUMENT =
  '{"version":3,"mappings":"A,C,W,aEAO,SAASA,CAAK,CAACC,EAAsB,CAC1C,MAAO,UAAUA,IACnB,CAEA,QAAQ,IAAID,EAAM,S,C",' +
  '"names":["greet","name"],"sources":["bundle.js","greet.js","greet.ts"],' +
  `"sourcesContent":["","",${JSON.stringify(readExample('greet.ts'))}],"file":null}`;

// The same tree followed from bundle.min.js and composed by the remapping entry: no intermediate
// files among the sources, which are written relative to the working directory.
const followedDocument = (sources) =>
  '{"version":3,"file":"bundle.min.js","mappings":"yBAAO,SAASA,CAAK,CAACC,EAAsB,CAC1C,MAAO,UAAUA,IACnB,CAEA,QAAQ,IAAID,EAAM",' +
  `"names":["greet","name"],"ignoreList":[],"sources":${JSON.stringify(sources)},` +
  `"sourcesContent":[${JSON.stringify(readExample('greet.ts'))}]}`;
const FOLLOWED_DOCUMENT = followedDocument(['examples/greet.ts']);

const BASE64 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';

/** Decodes the first line of a mappings text into [column, source, line, column, name?]. */
function decodeFirstLine(mappings) {
  const state = [0, 0, 0, 0, 0];
  return mappings
    .split(';')[0]
    .split(',')
    .map((segment) => {
      const fields = [];
      let value = 0;
      let shift = 0;
      for (const character of segment) {
        const digit = BASE64.indexOf(character);
        value += (digit & 31) * 2 ** shift;
        shift += 5;
        if (digit < 32) {
          fields.push(value % 2 ? -Math.floor(value / 2) : Math.floor(value / 2));
          value = 0;
          shift = 0;
        }
      }
      return fields.map((delta, index) => (state[index] += delta));
    });
}

describe('the example chain', () => {
  test('the composed map leads the minified tokens back to greet.ts', () => {
    const document = JSON.parse(EXAMPLE_DOCUMENT);
    const segments = new Map(decodeFirstLine(document.mappings).map((s) => [s[0], s]));
    // minified column -> [source, line, column, name] in the composed map
    const expected = [
      [0, []], // `!` comes from the bundle's wrapper, which has no original
      [34, [2, 0, 16, 0]], // `o` is `greet` in greet.ts
      [36, [2, 0, 22, 1]], // `n` is the parameter `name`
      [55, [2, 1, 19, 1]], // `n` inside the template is `name`
      [60, [2, 4, 0]], // `console`
      [72, [2, 4, 12, 0]], // the call of `o` is `greet`
    ];
    for (const [column, original] of expected) {
      assert.deepEqual(segments.get(column).slice(1), original, `column ${column}`);
    }
    assert.deepEqual(document.sources, ['bundle.js', 'greet.js', 'greet.ts']);
  });

  test('examples/compose.js, the API example, prints the composed document', () => {
    const result = spawnSync(process.execPath, [path.join(examples, 'compose.js')], {
      encoding: 'utf8',
    });
    assert.equal(result.status, 0, result.stderr);
    assert.equal(result.stdout, `${EXAMPLE_DOCUMENT}\n`);
  });

  test('MAP... keeps mergeMaps; --follow composes the tree as @jridgewell/remapping does', () => {
    const maps = ['bundle.min.js.map', 'bundle.js.map', 'greet.js.map'];
    const named = runTool(maps.map((map) => `examples/${map}`));
    assert.equal(named.status, 0, named.stderr);
    assert.equal(named.stdout, `${EXAMPLE_DOCUMENT}\n`);

    const followed = runTool(['--follow', 'examples/bundle.min.js']);
    assert.equal(followed.status, 0, followed.stderr);
    assert.equal(followed.stdout, `${FOLLOWED_DOCUMENT}\n`);
    const peer = require('@jridgewell/remapping')(maps.map(readExample), () => null);
    assert.deepEqual(JSON.parse(followed.stdout), {
      ...JSON.parse(peer.toString()),
      sources: ['examples/greet.ts'],
    });
  });

  test('--follow writes the sources relative to the output file', () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zenvora-cli-relative-'));
    try {
      const output = path.join(folder, 'maps', 'out.map');
      fs.mkdirSync(path.dirname(output));
      const result = runTool(['--follow', 'examples/bundle.min.js', '-o', output]);
      assert.equal(result.status, 0, result.stderr);
      const expected = path.relative(path.dirname(output), path.join(examples, 'greet.ts'));
      assert.equal(fs.readFileSync(output, 'utf8'), followedDocument([expected]));
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });

  test('--follow prints the tree it found on standard error', () => {
    const { stderr } = runTool(['--follow', 'examples/bundle.min.js']);
    assert.equal(
      stderr,
      [
        'zenvora-merge: a tree of 3 maps, 1 original source:',
        '  examples/bundle.min.js <- examples/bundle.min.js.map',
        '  └─ examples/bundle.js <- examples/bundle.js.map',
        '     └─ examples/greet.js <- examples/greet.js.map',
        '',
      ].join('\n'),
    );
  });

  for (const flag of ['--quiet', '-q']) {
    test(`${flag} prints only the summary and leaves the map as it is; errors still show`, () => {
      const quiet = runTool([flag, '--follow', 'examples/bundle.min.js']);
      assert.equal(quiet.status, 0, quiet.stderr);
      assert.equal(quiet.stderr, 'zenvora-merge: a tree of 3 maps, 1 original source\n');
      assert.equal(quiet.stdout, `${FOLLOWED_DOCUMENT}\n`);

      const failing = runTool([flag, '--follow', 'examples/no-such-file.js']);
      assert.equal(failing.status, 1);
      assert.match(failing.stderr, /^zenvora-merge: .*no-such-file\.js/);
    });
  }
});

const NAMED_MAPS = [
  'examples/bundle.min.js.map',
  'examples/bundle.js.map',
  'examples/greet.js.map',
];

describe('output forms', () => {
  let folder;
  before(() => {
    folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zenvora-cli-out-'));
  });
  after(() => fs.rmSync(folder, { recursive: true, force: true }));

  const withoutContent = EXAMPLE_DOCUMENT.replace(/"sourcesContent":\[.*\]/, '"sourcesContent":[]');
  const cases = [
    { name: 'document', args: [], written: EXAMPLE_DOCUMENT },
    {
      name: '--url',
      args: ['--url'],
      written: URL_PREFIX + Buffer.from(EXAMPLE_DOCUMENT).toString('base64'),
    },
    { name: '--exclude-content', args: ['--exclude-content'], written: `${withoutContent}` },
    {
      name: '--url --exclude-content',
      args: ['--url', '--exclude-content'],
      written: URL_PREFIX + Buffer.from(withoutContent).toString('base64'),
    },
  ];
  for (const { name, args, written } of cases) {
    test(`${name}: -o FILE holds the text exactly, standard output adds a line break`, () => {
      const file = path.join(folder, `${name.replace(/\W+/g, '_')}.out`);
      const toFile = runTool([...args, '-o', file, ...NAMED_MAPS]);
      assert.equal(toFile.status, 0, toFile.stderr);
      assert.equal(toFile.stdout, '');
      assert.equal(fs.readFileSync(file, 'utf8'), written);

      const toStdout = runTool([...args, ...NAMED_MAPS]);
      assert.equal(toStdout.stdout, `${written}\n`);
    });
  }

  test('--exclude-content keeps every other member as it was', () => {
    const full = JSON.parse(runTool(NAMED_MAPS).stdout);
    const stripped = JSON.parse(runTool(['--exclude-content', ...NAMED_MAPS]).stdout);
    assert.deepEqual(stripped, { ...full, sourcesContent: [] });
    const followed = JSON.parse(
      runTool(['--exclude-content', '--follow', 'examples/bundle.min.js']).stdout,
    );
    const { sourcesContent, ...withoutContent } = JSON.parse(FOLLOWED_DOCUMENT);
    assert.ok(sourcesContent.length > 0);
    assert.deepEqual(followed, withoutContent);
  });
});

describe('--follow through inline maps and refused references', () => {
  let folder;
  // The example files with bundle.min.js's comment replaced by `comment`.
  function chainEndingIn(name, comment) {
    const dir = path.join(folder, name);
    fs.mkdirSync(dir);
    for (const file of ['greet.ts', 'greet.js', 'greet.js.map', 'bundle.js', 'bundle.js.map']) {
      fs.copyFileSync(path.join(examples, file), path.join(dir, file));
    }
    const code = readExample('bundle.min.js').split('\n')[0];
    fs.writeFileSync(path.join(dir, 'bundle.min.js'), `${code}\n${comment}\n`);
    return path.join(dir, 'bundle.min.js');
  }
  before(() => {
    folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zenvora-cli-follow-'));
  });
  after(() => fs.rmSync(folder, { recursive: true, force: true }));

  const mapText = readExample('bundle.min.js.map');
  const base64Map = Buffer.from(mapText).toString('base64');
  // A map one folder down from bundle.min.js, reaching bundle.js by its sources or sourceRoot.
  const mapBelow = (replacement) => mapText.replace('"sources":["bundle.js"]', replacement);
  const reached = [
    { name: 'base64 inline map', comment: `//# sourceMappingURL=${URL_PREFIX}${base64Map}` },
    {
      name: 'percent-encoded inline map',
      comment: `//# sourceMappingURL=data:application/json,${encodeURIComponent(mapText)}`,
    },
    {
      name: 'legacy //@ comment and a map in a sub-folder',
      comment: '//@ sourceMappingURL=maps/min.map',
      mapFile: { name: 'maps/min.map', text: mapBelow('"sources":["../bundle.js"]') },
    },
    {
      name: 'sourceRoot',
      comment: '//# sourceMappingURL=maps/min.map',
      mapFile: {
        name: 'maps/min.map',
        text: mapBelow('"sourceRoot":"..","sources":["bundle.js"]'),
      },
    },
  ];
  for (const { name, comment, mapFile } of reached) {
    test(`${name}: the same document as the example chain`, () => {
      const start = chainEndingIn(name.replace(/\W+/g, '_'), comment);
      if (mapFile) {
        const file = path.join(path.dirname(start), mapFile.name);
        fs.mkdirSync(path.dirname(file));
        fs.writeFileSync(file, mapFile.text);
      }
      const result = runTool(['--root', folder, '--follow', start]);
      assert.equal(result.status, 0, result.stderr);
      const document = JSON.parse(result.stdout);
      const expected = JSON.parse(FOLLOWED_DOCUMENT);
      assert.equal(document.mappings, expected.mappings);
      assert.deepEqual(document.sourcesContent, expected.sourcesContent);
      assert.equal(
        path.resolve(root, document.sources[0]),
        path.join(path.dirname(start), 'greet.ts'),
      );
      assert.match(result.stderr, /a tree of 3 maps/);
    });
  }

  test('a map with two sources is followed through each of them', () => {
    const start = chainEndingIn(
      'two_sources',
      `//# sourceMappingURL=${URL_PREFIX}${Buffer.from(
        mapText.replace('"sources":["bundle.js"]', '"sources":["bundle.js","greet.js"]'),
      ).toString('base64')}`,
    );
    const result = runTool(['--root', folder, '--follow', start]);
    assert.equal(result.status, 0, result.stderr);
    // greet.js.map is reached twice, through bundle.js and directly: shared, not a loop, and
    // listed once with its place in the tree.
    assert.match(result.stderr, /a tree of 3 maps/);
    assert.match(
      result.stderr,
      /\n {2}└─ .*greet\.js <- .*greet\.js\.map \(shared, listed above\)\n$/,
    );
    const { sources } = JSON.parse(result.stdout);
    assert.deepEqual(
      sources.map((source) => path.resolve(root, source)),
      [path.join(path.dirname(start), 'greet.ts')],
    );
  });

  const refused = [
    'https://example.com/app.map',
    'file:///etc/app.map',
    '/etc/app.map',
    '//example.com/app.map',
  ];
  for (const reference of refused) {
    test(`refuses sourceMappingURL=${reference}`, () => {
      const start = chainEndingIn(
        `refused_${refused.indexOf(reference)}`,
        `//# sourceMappingURL=${reference}`,
      );
      const result = runTool(['--root', folder, '--follow', start]);
      assert.equal(result.status, 1);
      assert.equal(result.stdout, '');
      assert.match(result.stderr, /refusing to follow sourceMappingURL=/);
      assert.ok(result.stderr.includes(reference), result.stderr);
    });
  }
});

describe('failures name the file and exit with 1', () => {
  let folder;
  before(() => {
    folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zenvora-cli-fail-'));
    const write = (name, text) => fs.writeFileSync(path.join(folder, name), text);
    write('good.map', '{"version":3,"mappings":"AAAA","sources":["a.js"]}');
    write('broken.map', '{"mappings": "AAAA",');
    write('no-mappings.map', '{"version":3,"sources":["a.js"]}');
    write('bad-vlq.map', '{"mappings":"AA","sources":["a.js"]}');
    write('plain.js', 'console.log(1);\n');
    write('loop.js', 'x;\n//# sourceMappingURL=loop.js.map\n');
    write('loop.js.map', '{"version":3,"mappings":"AAAA","sources":["loop.js"]}');
    write('lost.js', 'x;\n//# sourceMappingURL=gone.map\n');
    write('bad-inline.js', 'x;\n//# sourceMappingURL=data:application/json;base64,e30*\n');
    write('null-inline.js', 'x;\n//# sourceMappingURL=data:application/json,null\n');
  });
  after(() => fs.rmSync(folder, { recursive: true, force: true }));

  const cases = [
    {
      name: 'an unreadable map file',
      args: ['good.map', 'missing.map'],
      message: 'cannot read missing.map: no such file',
    },
    {
      name: 'a map that is not JSON',
      args: ['good.map', 'broken.map'],
      message: 'broken.map is not valid JSON:',
    },
    {
      name: 'a record the module rejects',
      args: ['good.map', 'no-mappings.map'],
      message:
        'no-mappings.map: InvalidArg: Failed to parse source map at index `1`: missing field `mappings`',
    },
    {
      name: 'mappings the engine rejects',
      args: ['good.map', 'bad-vlq.map'],
      message: 'bad-vlq.map: GenericFailure: [Zenvora-SourceMap] Internal SourceMap Error',
    },
    {
      name: 'a generated file without a comment',
      args: ['--follow', 'plain.js'],
      message: 'plain.js has no sourceMappingURL comment',
    },
    {
      name: 'a map given to --follow',
      args: ['--follow', 'good.map'],
      message:
        'good.map has no sourceMappingURL comment: it looks like a map, and maps are named without --follow',
    },
    {
      name: 'a chain that loops',
      args: ['--follow', 'loop.js'],
      message: 'loop.js: the chain of maps comes back to this file (loop.js -> loop.js)',
    },
    {
      name: 'a comment naming a missing map',
      args: ['--follow', 'lost.js'],
      message: 'cannot read gone.map: no such file',
    },
    {
      name: 'a corrupt inline map',
      args: ['--follow', 'bad-inline.js'],
      message: 'the inline map of bad-inline.js: invalid base64',
    },
    {
      name: 'an inline map that is JSON null',
      args: ['--follow', 'null-inline.js'],
      message: 'the inline map of null-inline.js: not a JSON object',
    },
    {
      name: 'an output file that cannot be written',
      args: ['-o', 'no/such/dir/out.map', 'good.map'],
      message: 'cannot write no/such/dir/out.map',
    },
  ];
  for (const { name, args, message } of cases) {
    test(name, () => {
      const result = runTool(args, folder);
      assert.equal(result.status, 1, result.stderr);
      assert.equal(result.stdout, '');
      assert.ok(result.stderr.includes(`zenvora-merge: ${message}`), result.stderr);
    });
  }
});

describe('command line usage', () => {
  test('--help prints the usage and exits with 0', () => {
    const result = runTool(['--help']);
    assert.equal(result.status, 0);
    assert.match(result.stdout, /^Usage: zenvora-merge \[options\] MAP\.\.\./);
    assert.match(result.stdout, /--follow FILE/);
  });

  test('--version prints the package version alone and exits with 0', () => {
    const { version } = JSON.parse(fs.readFileSync(path.join(root, 'package.json'), 'utf8'));
    for (const args of [['--version'], ['--version', 'examples/greet.js.map']]) {
      assert.deepEqual(runTool(args), { status: 0, stdout: `${version}\n`, stderr: '' });
    }
  });

  const wrong = [
    { name: 'no maps', args: [] },
    { name: 'an unknown option', args: ['--bogus', 'examples/greet.js.map'] },
    { name: '-o without a file', args: ['examples/greet.js.map', '-o'] },
    { name: '--follow without a file', args: ['--follow'] },
    {
      name: 'both MAP... and --follow',
      args: ['examples/greet.js.map', '--follow', 'examples/greet.js'],
    },
  ];
  for (const { name, args } of wrong) {
    test(`${name} exits with 2`, () => {
      const result = runTool(args);
      assert.equal(result.status, 2, result.stderr);
      assert.equal(result.stdout, '');
      assert.match(result.stderr, /Try zenvora-merge --help/);
    });
  }
});
