'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { CliError } = require('./errors');

const FS_ERROR_TEXTS = {
  ENOENT: 'no such file',
  EACCES: 'permission denied',
  EISDIR: 'is a directory',
  ENOTDIR: 'a part of the path is not a directory',
};

/** How a file is named in messages: relative to the working directory when it lies below it. */
function displayPath(file) {
  const relative = path.relative(process.cwd(), file);
  return relative && !relative.startsWith('..') && !path.isAbsolute(relative) ? relative : file;
}

function describeFsError(error) {
  return FS_ERROR_TEXTS[error.code] ?? error.message;
}

/** Reads a UTF-8 text file; a failure becomes a CliError naming the file. */
function readTextFile(file) {
  try {
    return fs.readFileSync(file, 'utf8');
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

module.exports = { displayPath, describeFsError, readTextFile, parseMapJson };
