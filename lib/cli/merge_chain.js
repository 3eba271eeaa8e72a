'use strict';
const { CliError } = require('./errors');

function loadSourceMapClass() {
  try {
    return require('../../index.js').SourceMap;
  } catch (error) {
    // The loader's message already says what it tried and how to build from source.
    throw new CliError(error.message.replace(/^zenvora-sourcemap: /, ''));
  }
}

function describeModuleError(error) {
  return error.code === undefined ? error.message : `${error.code}: ${error.message}`;
}

/**
 * The map whose text the module rejected. An error that names a map carries its index as
 * `mapIndex`; an engine fault does not, so each map is then merged alone to find the first one
 * that fails by itself.
 */
function findFailingMap(SourceMap, maps, error) {
  if (error.mapIndex !== undefined) return maps[error.mapIndex];
  return maps.find((map) => {
    try {
      SourceMap.mergeMaps([map.text]);
      return false;
    } catch {
      return true;
    }
  });
}

/**
 * Composes the chain `maps` ([{ label, text }], last transformation first) and returns the
 * SourceMap instance. A module error becomes a CliError with the map's label, code and message.
 */
function mergeChain(maps) {
  const SourceMap = loadSourceMapClass();
  try {
    return SourceMap.mergeMaps(maps.map((map) => map.text));
  } catch (error) {
    const failing = findFailingMap(SourceMap, maps, error);
    const where = failing === undefined ? 'cannot compose the chain' : failing.label;
    throw new CliError(`${where}: ${describeModuleError(error)}`);
  }
}

module.exports = { mergeChain };
