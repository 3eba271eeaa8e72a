'use strict';
// Runs a remapping call through this package's entry and through @jridgewell/remapping with
// the same input and the same loader behaviour, and checks that both saw the same loader calls
// and gave the same map, key for key.
const assert = require('node:assert/strict');
const peer = require('@jridgewell/remapping');
const { FlattenMap } = require('@jridgewell/trace-mapping');
const { remapping } = require('./remapping');

/**
 * A loader over `files` (path -> map object or JSON text), logging each call as
 * [file, importer, depth, source]; `onCall(file, ctx)` may change ctx or return a map itself.
 * With `flatten`, a map with sections is handed over as the peer's flattened form.
 */
function makeLoader(files, log, onCall, flatten) {
  return (file, ctx) => {
    log.push([file, ctx.importer, ctx.depth, ctx.source]);
    let map = onCall ? onCall(file, ctx) : undefined;
    if (map === undefined) map = files[file] ?? null;
    if (flatten && map !== null && hasSections(map)) return new FlattenMap(map, ctx.source);
    return map;
  };
}

function hasSections(map) {
  const parsed = typeof map === 'string' ? JSON.parse(map) : map;
  return parsed !== null && typeof parsed === 'object' && 'sections' in parsed;
}

/** Both results of one call: { ours, theirs }, after checking that they agree. */
function remapBoth({ input, files = {}, onCall, options }) {
  const ourCalls = [];
  const theirCalls = [];
  const ours = remapping(
    structuredClone(input),
    makeLoader(files, ourCalls, onCall, false),
    options,
  );
  // The peer reads an index map only in its flattened form, at the root as below.
  const peerInput = Array.isArray(input)
    ? structuredClone(input)
    : hasSections(input)
      ? new FlattenMap(structuredClone(input), '')
      : structuredClone(input);
  const theirs = peer(peerInput, makeLoader(files, theirCalls, onCall, true), options);
  assert.deepStrictEqual(ourCalls, theirCalls, 'the loader calls differ');
  assert.deepStrictEqual({ ...ours }, { ...theirs });
  assert.equal(ours.toString(), theirs.toString());
  return { ours, theirs };
}

module.exports = { remapBoth, remapping, peer };
