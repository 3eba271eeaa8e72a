// Records the calls that real clients make to @jridgewell/remapping, for the replay bench: Babel 7
// with a plugin that has a generatorOverride (per file over lodash-es's sources, with decoded and
// with encoded root maps, and over bundles of them made by rollup), svelte 5's ES module
// preprocess and compile over a few components, and a chain of loaders as webpack runs them
// (Babel, then terser), composed as unplugin's webpack loader composes them: an array of encoded
// maps. Each call is kept as its input, its options and, for every loader call, what the loader
// set on its context and the map it gave. Writes one JSON file per stream to the folder named by
// its argument.
//
// The peer is wrapped where each client finds it: Babel requires its CommonJS build, which is
// replaced in the require cache; svelte imports its ES module, whose specifier a resolve hook
// points at this file's `remapping` export.
import { createRequire, register } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { overridePlugin } from '../../test/helpers/babel_override_plugin.mjs';

const here = fileURLToPath(import.meta.url);
const require = createRequire(here);
const root = path.resolve(path.dirname(here), '..', '..');

// Shared by both instances of this file: the one run, and the one svelte imports.
const state = (globalThis.zvReplayRecording ??= { streams: {}, current: null });

/** A copy of `value` as JSON keeps it: what the peer reads of a map is its JSON fields. */
const copy = (value) =>
  value === undefined || value === null ? value : JSON.parse(JSON.stringify(value));

function recording(peer) {
  return function remapping(input, loader, options) {
    const call = { input: copy(input), options, answers: [] };
    const result = peer(
      input,
      (source, ctx) => {
        const map = loader(source, ctx);
        const answer = { map: copy(map) ?? null };
        if (ctx.source !== source) answer.source = ctx.source;
        if (ctx.content !== undefined) answer.content = ctx.content;
        if (ctx.ignore !== undefined) answer.ignore = ctx.ignore;
        call.answers.push(answer);
        return map;
      },
      options,
    );
    if (state.current !== null) (state.streams[state.current] ??= []).push(call);
    return result;
  };
}

// The ES module that svelte imports in place of the peer's (this file, loaded as that module).
const peerEsm = await import(
  pathToFileURL(
    require.resolve('@jridgewell/remapping', { paths: [require.resolve('svelte/compiler')] }),
  ).href.replace(/remapping\.umd\.js$/, 'remapping.mjs')
);
const recorded = recording(peerEsm.default);
export default recorded;

async function main(outDir) {
  // Babel's CommonJS peer, replaced in the cache before Babel first requires it.
  const babelRequire = createRequire(require.resolve('@babel/core'));
  const peerPath = babelRequire.resolve('@jridgewell/remapping');
  babelRequire(peerPath);
  babelRequire.cache[peerPath].exports = recording(babelRequire.cache[peerPath].exports);

  const self = pathToFileURL(here).href;
  const hooks = `export async function resolve(specifier, context, next) {
    if (specifier === '@jridgewell/remapping' && context.parentURL && context.parentURL.includes('/svelte/')) {
      return { url: ${JSON.stringify(`${self}?as=remapping`)}, shortCircuit: true };
    }
    return next(specifier, context);
  }`;
  register(`data:text/javascript,${encodeURIComponent(hooks)}`);

  const babel = require('@babel/core');
  const lodash = path.dirname(require.resolve('lodash-es/package.json'));
  const files = fs
    .readdirSync(lodash)
    .filter((name) => name.endsWith('.js'))
    .sort()
    .map((name) => ({
      name: `lodash-es/${name}`,
      code: fs.readFileSync(path.join(lodash, name), 'utf8'),
    }));

  // A first transform that changes the code, and a second whose plugin generates the code itself,
  // so that Babel composes its map with the first one's through remapping.
  const renamePlugin = () => ({
    visitor: {
      Identifier(p) {
        if (p.node.name.length > 6 && !p.node.name.endsWith('$')) p.node.name = `${p.node.name}$`;
      },
    },
  });
  const options = { babelrc: false, configFile: false, sourceMaps: true, cwd: root };
  const babelTwice = (file, decoded) => {
    const first = babel.transformSync(file.code, {
      ...options,
      filename: file.name,
      plugins: [renamePlugin],
    });
    return babel.transformSync(first.code, {
      ...options,
      filename: file.name.replace('lodash-es/', 'dist/'),
      inputSourceMap: first.map,
      plugins: [overridePlugin(decoded)],
    });
  };
  for (const decoded of [true, false]) {
    state.current = `babel per file, ${decoded ? 'decoded' : 'encoded'}`;
    for (const file of files) babelTwice(file, decoded);
  }

  // Bundles of lodash-es made by rollup, then through Babel as above.
  const { rollup } = require('rollup');
  state.current = null;
  const bundles = [];
  for (const entry of [
    'array.js',
    'collection.js',
    'lang.js',
    'object.js',
    'string.js',
    'lodash.default.js',
  ]) {
    const build = await rollup({ input: path.join(lodash, entry), onwarn: () => {} });
    const { output } = await build.generate({ format: 'es', sourcemap: true });
    await build.close();
    bundles.push({ name: `bundles/${entry}`, code: output[0].code });
  }
  for (const decoded of [true, false]) {
    state.current = `babel bundles, ${decoded ? 'decoded' : 'encoded'}`;
    for (const bundle of bundles) babelTwice(bundle, decoded);
  }

  // svelte: components through three preprocessors with maps, then the compiler.
  state.current = 'svelte';
  const { preprocess, compile } = await import('svelte/compiler');
  const lineMap = (content, filename, shift) => ({
    version: 3,
    sources: [filename],
    names: [],
    mappings:
      ';'.repeat(shift) + ['AAAA', ...Array(content.split('\n').length - 1).fill('AACA')].join(';'),
  });
  for (const [filename, component] of Object.entries(components())) {
    const preprocessed = await preprocess(
      component,
      [
        {
          markup: ({ content }) => ({
            code: `<!-- ${filename} -->\n${content}`,
            map: lineMap(content, filename, 1),
          }),
        },
        {
          script: ({ content }) => ({
            code: content.replaceAll('let ', 'let /* state */ '),
            map: lineMap(content, filename, 0),
          }),
        },
        { style: ({ content }) => ({ code: `\n${content}`, map: lineMap(content, filename, 1) }) },
      ],
      { filename },
    );
    compile(preprocessed.code, { filename, sourcemap: preprocessed.map, css: 'external' });
    compile(preprocessed.code, {
      filename,
      sourcemap: preprocessed.map,
      css: 'external',
      generate: 'server',
    });
  }

  // A webpack-like chain of loaders per file: Babel, then terser; the maps composed at the end.
  state.current = null;
  const { minify } = require('terser');
  const chains = [];
  for (const file of files) {
    const transformed = babel.transformSync(file.code, {
      ...options,
      filename: file.name,
      plugins: [renamePlugin],
    });
    const minified = await minify(transformed.code, {
      sourceMap: { asObject: true },
      module: true,
    });
    chains.push([minified.map, transformed.map]);
  }
  state.current = 'loader chain (array of encoded maps)';
  const peer = babelRequire.cache[peerPath].exports;
  for (const maps of chains) peer(maps, () => null);

  fs.mkdirSync(outDir, { recursive: true });
  for (const [name, calls] of Object.entries(state.streams)) {
    const file = path.join(
      outDir,
      `${name.replace(/[^a-z0-9]+/gi, '_').replace(/^_|_$/g, '')}.json`,
    );
    fs.writeFileSync(file, JSON.stringify({ name, calls }));
  }
  console.log(
    Object.entries(state.streams)
      .map(([name, calls]) => `${name}: ${calls.length} calls`)
      .join('\n'),
  );
}

/** A few components of the kinds an app has: a form, a list, a layout with slots, a store. */
function components() {
  return {
    'Counter.svelte': `<script>\n  let { step = 1 } = $props();\n  let count = $state(0);\n  let doubled = $derived(count * 2);\n  function add() {\n    count += step;\n  }\n</script>\n\n<button onclick={add}>\n  {count} clicks, {doubled} doubled\n</button>\n\n<style>\n  button {\n    color: tomato;\n    padding: 0.5em 1em;\n  }\n</style>\n`,
    'TodoList.svelte': `<script>\n  let todos = $state([{ text: 'write', done: false }, { text: 'test', done: true }]);\n  let draft = $state('');\n  let left = $derived(todos.filter((todo) => !todo.done).length);\n  function addTodo(event) {\n    event.preventDefault();\n    if (!draft.trim()) return;\n    todos.push({ text: draft, done: false });\n    draft = '';\n  }\n  function clear() {\n    todos = todos.filter((todo) => !todo.done);\n  }\n</script>\n\n<form onsubmit={addTodo}>\n  <input bind:value={draft} placeholder="What next?" />\n</form>\n<ul>\n  {#each todos as todo, i (todo.text)}\n    <li class:done={todo.done}>\n      <input type="checkbox" bind:checked={todo.done} />\n      {i + 1}. {todo.text}\n    </li>\n  {:else}\n    <li>Nothing to do.</li>\n  {/each}\n</ul>\n<p>{left} left <button onclick={clear}>Clear done</button></p>\n\n<style>\n  .done {\n    text-decoration: line-through;\n    opacity: 0.6;\n  }\n  ul {\n    list-style: none;\n  }\n</style>\n`,
    'Layout.svelte': `<script>\n  let { title, children, footer } = $props();\n  let open = $state(false);\n</script>\n\n<header>\n  <h1>{title}</h1>\n  <button aria-expanded={open} onclick={() => (open = !open)}>Menu</button>\n  {#if open}\n    <nav><a href="/">Home</a> <a href="/about">About</a></nav>\n  {/if}\n</header>\n<main>{@render children?.()}</main>\n{#if footer}<footer>{@render footer()}</footer>{/if}\n\n<style>\n  header {\n    display: flex;\n    justify-content: space-between;\n  }\n  main {\n    margin: 1rem auto;\n    max-width: 40rem;\n  }\n</style>\n`,
    'Fetcher.svelte': `<script>\n  let { url } = $props();\n  let request = $derived(fetch(url).then((response) => response.json()));\n  function format(value) {\n    return JSON.stringify(value, null, 2);\n  }\n</script>\n\n{#await request}\n  <p>Loading {url}...</p>\n{:then data}\n  <pre>{format(data)}</pre>\n{:catch error}\n  <p class="error">{error.message}</p>\n{/await}\n\n<style>\n  .error {\n    color: crimson;\n  }\n</style>\n`,
  };
}

if (process.argv[1] === here && !import.meta.url.includes('?'))
  await main(process.argv[2] ?? path.join(root, 'build', 'replay'));
