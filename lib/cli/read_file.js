'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { CliError } = require('./errors');

/** The name under which standard input is given on the command line. */
const STANDARD_INPUT = '-';

const FS_ERROR_TEXTS = {
  ENOENT: 'no such file',
  EACCES: 'permission denied',
  EISDIR: 'is a directory',
  ENOTDIR: 'a part of the path is not a directory',
  ENAMETOOLONG: 'the name is too long',
  ELOOP: 'too many symbolic links (a loop)',
  ERR_INVALID_ARG_VALUE: 'the name holds a NUL character',
  ERR_STRING_TOO_LONG: 'too large for one JavaScript string (at most 2^29 - 24 characters)',
};

// Names longer than this are shortened in messages, their start and end kept.
const LONGEST_NAME = 240;
// What printable escapes.
const CONTROL_CHARACTERS = /[\u0000-\u001f\u007f]/g; // eslint-disable-line no-control-regex

/**
 * A name fit for a one-line message: control characters (a NUL, a line break) escaped, and a
 * very long name shortened in its middle.
 */
function printable(name) {
  const escaped = name.replace(
    CONTROL_CHARACTERS,
    (c) => `\\x${c.charCodeAt(0).toString(16).padStart(2, '0')}`,
  );
  if (escaped.length <= LONGEST_NAME) return escaped;
  return `${escaped.slice(0, LONGEST_NAME - 60)}...(${escaped.length} characters)...${escaped.slice(-40)}`;
}

/** How a file is named in messages: relative to the working directory when it lies below it. */
function displayPath(file) {
  if (file === STANDARD_INPUT) return 'standard input';
  const relative = path.relative(process.cwd(), file);
  return printable(
    relative && !relative.startsWith('..') && !path.isAbsolute(relative) ? relative : file,
  );
}

function describeFsError(error) {
  return FS_ERROR_TEXTS[error.code] ?? error.message;
}

/** Reads a UTF-8 text file, or standard input for "-"; a failure becomes a CliError naming it. */
function readTextFile(file) {
  try {
    return fs.readFileSync(file === STANDARD_INPUT ? 0 : file, 'utf8');
  } catch (error) {
    throw new CliError(`cannot read ${displayPath(file)}: ${describeFsError(error)}`);
  }
}

/** Parses a map's JSON text; a failure becomes a CliError naming where the text came from. */
function parseMapJson(text, label) {
  try {
    return JSON.parse(text);
  } catch (error) {
    throw new CliError(`${label} is not valid JSON: ${error.message}`);
  }
}

module.exports = {
  STANDARD_INPUT,
  printable,
  displayPath,
  describeFsError,
  readTextFile,
  parseMapJson,
};
