'use strict';
const { parseArgs } = require('node:util');
const { UsageError } = require('./errors');

const OPTIONS = {
  help: { type: 'boolean', short: 'h' },
  version: { type: 'boolean' },
  quiet: { type: 'boolean', short: 'q' },
  output: { type: 'string', short: 'o' },
  url: { type: 'boolean' },
  follow: { type: 'string' },
  'exclude-content': { type: 'boolean' },
};

/**
 * Reads the command line into { help, version, quiet, output, url, follow, excludeContent, maps }.
 * Throws a UsageError for unknown options, missing values, or neither or both of MAP... and
 * --follow.
 */
function parseCommandLine(argv) {
  let parsed;
  try {
    parsed = parseArgs({ args: argv, options: OPTIONS, allowPositionals: true, strict: true });
  } catch (error) {
    throw new UsageError(error.message);
  }
  const { values, positionals } = parsed;
  const options = {
    help: values.help === true,
    version: values.version === true,
    quiet: values.quiet === true,
    output: values.output,
    url: values.url === true,
    follow: values.follow,
    excludeContent: values['exclude-content'] === true,
    maps: positionals,
  };
  if (options.help || options.version) return options;
  if (options.follow !== undefined && options.maps.length > 0) {
    throw new UsageError('give either MAP... or --follow FILE, not both');
  }
  if (options.follow === undefined && options.maps.length === 0) {
    throw new UsageError('no maps given: name the map files, or a generated file with --follow');
  }
  return options;
}

module.exports = { parseCommandLine };
