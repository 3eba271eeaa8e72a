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
  root: { type: 'string' },
  write: { type: 'boolean' },
  inline: { type: 'boolean' },
  'exclude-content': { type: 'boolean' },
  'sources-content': { type: 'boolean' },
};

/** The first rule of the command line that `options` breaks, or null. */
function misuse(options) {
  const { follow, maps } = options;
  if (follow !== undefined && maps.length > 0)
    return 'give either MAP... or --follow FILE, not both';
  if (follow === undefined && maps.length === 0) {
    return 'no maps given: name the map files, or a generated file with --follow';
  }
  if (maps.filter((map) => map === '-').length > 1)
    return 'standard input (-) can be read only once';
  if (options.excludeContent && options.sourcesContent) {
    return '--exclude-content and --sources-content contradict each other';
  }
  if (options.write && options.inline) return 'give either --write or --inline, not both';
  const rewrites = options.write ? '--write' : options.inline ? '--inline' : undefined;
  if (rewrites === undefined) return null;
  if (follow === undefined)
    return `${rewrites} rewrites the generated file's comment: it needs --follow FILE`;
  if (options.url) return `${rewrites} writes the comment itself: leave out --url`;
  if (options.write && follow === '-') return '--write needs a generated file, not standard input';
  if (options.inline && options.output !== undefined) {
    return '--inline writes the map into the generated file: leave out -o';
  }
  return null;
}

/**
 * Reads the command line into { help, version, quiet, output, url, follow, root, write, inline,
 * excludeContent, sourcesContent, maps }. Throws a UsageError for unknown options, missing
 * values, and options that do not go together.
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
    output: values.output === '-' ? undefined : values.output,
    url: values.url === true,
    follow: values.follow,
    root: values.root,
    write: values.write === true,
    inline: values.inline === true,
    excludeContent: values['exclude-content'] === true,
    sourcesContent: values['sources-content'] === true,
    maps: positionals,
  };
  if (options.help || options.version) return options;
  const rule = misuse(options);
  if (rule !== null) throw new UsageError(rule);
  return options;
}

module.exports = { parseCommandLine };
