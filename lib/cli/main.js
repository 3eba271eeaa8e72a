'use strict';
const path = require('node:path');
const { UsageError } = require('./errors');
const { USAGE } = require('./usage');
const { parseCommandLine } = require('./parse_args');
const { displayPath, readTextFile, parseMapJson } = require('./read_file');
const { followChain, describeChain } = require('./follow_chain');
const { mergeChain } = require('./merge_chain');
const { renderMergedMap, writeOutput } = require('./write_output');

/** Reads the named map files, checking that each one is JSON. */
function readNamedMaps(files) {
  return files.map((file) => {
    const label = displayPath(path.resolve(file));
    const text = readTextFile(file);
    parseMapJson(text, label);
    return { label, text };
  });
}

function collectMaps(options) {
  if (options.follow === undefined) return readNamedMaps(options.maps);
  const steps = followChain(options.follow);
  if (!options.quiet) process.stderr.write(describeChain(steps));
  return steps.map((step) => step.map);
}

/** Runs the tool with the arguments after the program name; returns the exit status. */
function main(argv) {
  try {
    const options = parseCommandLine(argv);
    if (options.help) {
      process.stdout.write(USAGE);
      return 0;
    }
    if (options.version) {
      process.stdout.write(`${require('../../package.json').version}\n`);
      return 0;
    }
    const merged = mergeChain(collectMaps(options));
    writeOutput(renderMergedMap(merged, options), options.output);
    return 0;
  } catch (error) {
    if (error.exitCode === undefined) throw error;
    process.stderr.write(`zenvora-merge: ${error.message}\n`);
    if (error instanceof UsageError) process.stderr.write('Try zenvora-merge --help\n');
    return error.exitCode;
  }
}

module.exports = { main };
