// A small build with two clients of @jridgewell/remapping, copied into a project's folder and
// run there, so that each resolves remapping as that project installed it: Babel 7 with a plugin
// that has a generatorOverride (Babel then composes the input map with remapping), and svelte's
// compiler through its ES module path with two preprocessors; then the package `ampproject-client`
// that the test writes, which calls @ampproject/remapping as @angular/build's CommonJS does.
// Prints their maps and which package each client's remapping is, as JSON.
import { createRequire } from 'node:module';
import babel from '@babel/core';
import { preprocess, compile } from 'svelte/compiler';
import { overridePlugin } from './babel_override_plugin.mjs';

const require = createRequire(import.meta.url);

/** The name in the package.json of the `remapping` package that `client` resolves. */
function remappingOf(client, remapping = '@jridgewell/remapping') {
  const clientRequire = createRequire(require.resolve(`${client}/package.json`));
  return clientRequire(clientRequire.resolve(`${remapping}/package.json`)).name;
}

const ampRemapping = require('ampproject-client');

const files = {
  'src/greet.js':
    'export function greet(name) {\n  const greeting = `Hello, ${name}!`;\n  return greeting;\n}\n',
  'src/count.js':
    'let total = 0;\nexport const count = (step = 1) => {\n  total += step;\n  return total;\n};\n',
};
const renamePlugin = () => ({
  visitor: {
    Identifier(p) {
      if (p.node.name.length > 4) p.node.name = p.node.name.slice(0, 2);
    },
  },
});
const options = { babelrc: false, configFile: false, sourceMaps: true, cwd: process.cwd() };
const babelMaps = [];
for (const [file, source] of Object.entries(files)) {
  const first = babel.transformSync(source, {
    ...options,
    filename: file,
    plugins: [renamePlugin],
  });
  for (const decoded of [true, false]) {
    const second = babel.transformSync(first.code, {
      ...options,
      filename: file.replace('src/', 'dist/'),
      inputSourceMap: first.map,
      plugins: [overridePlugin(decoded)],
    });
    babelMaps.push(second.map);
  }
}

/** A preprocessor's map: `shift` new lines on top, every other line kept at its column 0. */
function lineMap(content, shift) {
  const lines = content.split('\n').length;
  return {
    version: 3,
    sources: ['App.svelte'],
    names: [],
    mappings: ';'.repeat(shift) + ['AAAA', ...Array(lines - 1).fill('AACA')].join(';'),
  };
}
const component = `<script>\n  let name = 'world';\n  let clicks = $state(0);\n</script>\n\n<button onclick={() => clicks++}>\n  Hello {name}, {clicks}!\n</button>\n\n<style>\n  button { color: red; }\n</style>\n`;
const preprocessed = await preprocess(
  component,
  [
    {
      markup: ({ content }) => ({ code: `<!-- banner -->\n${content}`, map: lineMap(content, 1) }),
    },
    {
      script: ({ content }) => ({
        code: content.replace("'world'", "'svelte'"),
        map: lineMap(content, 0),
      }),
    },
  ],
  { filename: 'App.svelte' },
);
const compiled = compile(preprocessed.code, {
  filename: 'App.svelte',
  sourcemap: preprocessed.map,
  css: 'external',
});

process.stdout.write(
  JSON.stringify({
    remapping: {
      babel: remappingOf('@babel/core'),
      svelte: remappingOf('svelte'),
      ampproject: remappingOf('ampproject-client', '@ampproject/remapping'),
    },
    babel: babelMaps,
    svelte: [preprocessed.map, compiled.js.map, compiled.css.map],
    // As @angular/build's esbuild i18n inliner composes its two maps.
    ampproject: babelMaps.map((map, i) =>
      ampRemapping([compiled.js.map, map], () => null, i % 2 === 0),
    ),
  }),
);
