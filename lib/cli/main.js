'use strict';
const path = require('node:path');
const { CliError, UsageError, Warnings, oneLine } = require('./errors');
const { USAGE } = require('./usage');
const { parseCommandLine } = require('./parse_args');
const { STANDARD_INPUT, displayPath, readTextFile } = require('./read_file');
const { LocalFiles } = require('./local_files');
const { findMapComment, encodeReference, withMapComment } = require('./source_mapping_url');
const { followTree } = require('./follow_tree');
const { describeTree, summarizeTree } = require('./tree_report');
const { mergeChain } = require('./merge_chain');
const { checkOrder, checkLostOriginals } = require('./chain_checks');
const { fillSourcesContent } = require('./sources_content');
const output = require('./write_output');

// Names of generated files, which --follow reads, rather than maps.
const GENERATED_FILE = /\.(?:[cm]?[jt]sx?|css)$/i;

/** A map named on the command line that is not JSON; a generated file gets a hint. */
function notJson(file, label, text, error) {
  const generated = GENERATED_FILE.test(file) || findMapComment(text) !== null;
  const hint = generated
    ? `; ${label} looks like a generated file: to follow its comment, use --follow ${label}`
    : '';
  return new CliError(`${label} is not valid JSON: ${oneLine(error.message)}${hint}`);
}

/** Reads the named map files (or standard input for "-"), checking that each one is JSON. */
function readNamedMaps(files) {
  return files.map((file) => {
    const stdin = file === STANDARD_INPUT;
    const location = path.resolve(stdin ? 'standard input' : file);
    const label = displayPath(stdin ? STANDARD_INPUT : location);
    const text = readTextFile(file);
    let json;
    try {
      json = JSON.parse(text);
    } catch (error) {
      throw notJson(file, label, text, error);
    }
    // JSON that is no map is the module's to refuse, with its own message.
    return { label, text, json: json !== null && typeof json === 'object' ? json : {}, location };
  });
}

/** Whether `error` is V8's refusal to make a string past its length limit. */
function isStringLimit(error) {
  return (
    error.code === 'ERR_STRING_TOO_LONG' ||
    (error instanceof RangeError && /Invalid string length/.test(error.message)) ||
    /Failed to convert native text into a JavaScript string|failed while making a string/.test(
      error.message,
    )
  );
}

/** The composed map's JSON text; a map too long for one JavaScript string is a CliError. */
function documentOf(map) {
  try {
    return map.toString();
  } catch (error) {
    if (!isStringLimit(error)) throw error;
    throw new CliError(
      'the composed map is longer than one JavaScript string can be (2^29 - 24 characters); ' +
        'without its sources content (--exclude-content) it may fit',
    );
  }
}

/** What the chain's checks read of a map: a large map's other members are let go. */
function shapeOf(json, withMappings) {
  const { file, sources, sourceRoot, mappings } = json;
  return { file, sources, sourceRoot, mappings: withMappings ? mappings : undefined };
}

/** MAP...: composes the named chain with mergeMaps. */
function composeChain(options, files, warnings) {
  const maps = readNamedMaps(options.maps);
  const firstStep = maps[maps.length - 1];
  if (options.sourcesContent)
    firstStep.text = fillSourcesContent(firstStep, files) ?? firstStep.text;
  maps.forEach((map, i) => {
    map.json = shapeOf(map.json, i === 0);
  });
  const merged = mergeChain(maps);
  for (const map of maps) map.text = undefined;
  const document = documentOf(merged);
  if (maps.length > 1) {
    checkOrder(maps, warnings);
    checkLostOriginals(maps[0], document, warnings);
  }
  output.writeOutput(output.renderMergedMap(document, options), options.output);
}

/** The file that --follow writes its map to or into; the map's sources are relative to its folder. */
function followedMapFile(options) {
  if (options.write) return path.resolve(options.output ?? `${options.follow}.map`);
  // --inline writes into the generated file; standard output stands in the working directory.
  if (options.inline && options.follow !== STANDARD_INPUT) return path.resolve(options.follow);
  return path.resolve(options.output ?? 'standard output');
}

/** --follow FILE: composes the tree of maps found from FILE with the remapping entry. */
function composeFollowed(options, files) {
  const mapFile = followedMapFile(options);
  const followed = followTree(options.follow, files, {
    outputDir: path.dirname(mapFile),
    excludeContent: options.excludeContent,
    sourcesContent: options.sourcesContent,
  });
  process.stderr.write(options.quiet ? `${summarizeTree(followed)}\n` : describeTree(followed));
  const document = documentOf(followed.map);
  const { start } = followed;
  if (options.write) {
    output.writeFile(mapFile, [document]);
    const reference = encodeReference(path.relative(path.dirname(start.file), mapFile));
    if (reference !== start.comment.url) {
      output.replaceFile(start.file, withMapComment(start.text, start.comment, [reference]));
    }
  } else if (options.inline) {
    const parts = withMapComment(start.text, start.comment, output.dataUrlParts(document));
    if (options.follow === STANDARD_INPUT) output.writeStandardOutput(parts);
    else output.replaceFile(start.file, parts);
  } else {
    output.writeOutput(output.renderDocument(document, options), options.output);
  }
}

/**
 * Ends the run at once with 1 when writing to `stream` fails: without a word when its reader went
 * away (EPIPE, as when piped into head), else with one line on standard error.
 */
function endOnClosedPipe(stream) {
  stream.on('error', (error) => {
    if (error.code !== 'EPIPE' && stream !== process.stderr) {
      process.stderr.write(
        `zenvora-merge: cannot write to standard output: ${oneLine(error.message)}\n`,
      );
    }
    process.exit(1);
  });
}

/** The message of a failure and the exit status it ends with. */
function report(error) {
  if (error.exitCode === undefined) {
    const text = isStringLimit(error)
      ? `a text is longer than one JavaScript string can be: ${error.message}`
      : error.message;
    process.stderr.write(`zenvora-merge: ${oneLine(text)}\n`);
    return 1;
  }
  process.stderr.write(`zenvora-merge: ${oneLine(error.message)}\n`);
  if (error instanceof UsageError) process.stderr.write('Try zenvora-merge --help\n');
  return error.exitCode;
}

/** Runs the tool with the arguments after the program name; returns the exit status. */
function main(argv) {
  endOnClosedPipe(process.stdout);
  endOnClosedPipe(process.stderr);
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
    const warnings = new Warnings();
    const files = new LocalFiles(options.root ?? process.cwd(), warnings);
    if (options.follow === undefined) composeChain(options, files, warnings);
    else composeFollowed(options, files);
    return 0;
  } catch (error) {
    return report(error);
  }
}

module.exports = { main };
