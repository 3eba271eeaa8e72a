'use strict';
const path = require('node:path');
const { UsageError } = require('./errors');
const { USAGE } = require('./usage');
const { parseCommandLine } = require('./parse_args');
const { displayPath, readTextFile, parseMapJson } = require('./read_file');
const { followTree, describeTree } = require('./follow_tree');
const { mergeChain } = require('./merge_chain');
const { renderMergedMap, renderDocument, writeOutput } = require('./write_output');

/** Reads the named map files, checking that each one is JSON. */
function readNamedMaps(files) {
  return files.map((file) => {
    const label = displayPath(path.resolve(file));
    const text = readTextFile(file);
    parseMapJson(text, label);
    return { label, text };
  });
}

/** The document of the tree that --follow finds, composed by the remapping entry. */
function composeFollowed(options) {
  const outputDir = options.output === undefined ? process.cwd() : path.dirname(path.resolve(options.output));
  const followed = followTree(options.follow, outputDir, { excludeContent: options.excludeContent });
  if (!options.quiet) process.stderr.write(describeTree(followed));
  return renderDocument(followed.map.toString(), options);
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
    const text =
      options.follow === undefined
        ? renderMergedMap(mergeChain(readNamedMaps(options.maps)), options)
        : composeFollowed(options);
    writeOutput(text, options.output);
    return 0;
  } catch (error) {
    if (error.exitCode === undefined) throw error;
    process.stderr.write(`zenvora-merge: ${error.message}\n`);
    if (error instanceof UsageError) process.stderr.write('Try zenvora-merge --help\n');
    return error.exitCode;
  }
}

module.exports = { main };
