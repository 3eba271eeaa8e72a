'use strict';
// Writing what the tool made. Texts go out in pieces, and a data: URL is encoded in pieces while
// it is written, so that an output longer than one JavaScript string can hold is still written.
const fs = require('node:fs');
const path = require('node:path');
const { CliError } = require('./errors');
const { describeFsError, displayPath } = require('./read_file');
const { excludeSourcesContent } = require('./exclude_content');

const DATA_URL_PREFIX = 'data:application/json;charset=utf-8;base64,';
// Bytes encoded at a time: a multiple of 3, so that the pieces join into one base64 text.
const BASE64_PIECE = 3 << 20;

/** The parts of the data: URL of a JSON document: its base64 form is made while it is written. */
function dataUrlParts(document) {
  return [DATA_URL_PREFIX, { base64: document }];
}

/** The parts to write for a document: as it is, or as a data: URL. */
function renderDocument(document, { url }) {
  return url ? dataUrlParts(document) : [document];
}

/** The parts to write for a merged map: its JSON document or its data: URL. */
function renderMergedMap(document, options) {
  return renderDocument(
    options.excludeContent ? excludeSourcesContent(document) : document,
    options,
  );
}

/** Each part as strings no longer than a piece of base64 each. */
function* piecesOf(parts) {
  for (const part of parts) {
    if (typeof part === 'string') {
      yield part;
      continue;
    }
    const bytes = Buffer.from(part.base64, 'utf8');
    for (let at = 0; at < bytes.length; at += BASE64_PIECE) {
      yield bytes.subarray(at, at + BASE64_PIECE).toString('base64');
    }
  }
}

function writeFailure(file, error) {
  return new CliError(`cannot write ${displayPath(file)}: ${describeFsError(error)}`);
}

/** Writes `parts` to `file`, replacing it. */
function writeFile(file, parts) {
  let fd;
  try {
    fd = fs.openSync(file, 'w');
    // writeFileSync on a descriptor writes each piece whole, however many writes it takes.
    for (const piece of piecesOf(parts)) fs.writeFileSync(fd, piece);
  } catch (error) {
    throw writeFailure(file, error);
  } finally {
    if (fd !== undefined) fs.closeSync(fd);
  }
}

/** Writes `parts` to standard output; stops when it has been closed (the reader went away). */
function writeStandardOutput(parts) {
  for (const piece of piecesOf(parts)) {
    if (process.stdout.destroyed) return;
    process.stdout.write(piece);
  }
}

/**
 * Writes `parts` to `file` exactly as given, or to standard output followed by a line break
 * when no file is named.
 */
function writeOutput(parts, file) {
  if (file === undefined) writeStandardOutput([...parts, '\n']);
  else writeFile(file, parts);
}

/**
 * Replaces `file` by `parts` through a new file beside it, renamed over it once complete, so
 * that a failure leaves the old file as it was; its permissions are kept.
 */
function replaceFile(file, parts) {
  const temporary = path.join(path.dirname(file), `.${path.basename(file)}.${process.pid}.tmp`);
  try {
    writeFile(temporary, parts);
    fs.chmodSync(temporary, fs.statSync(file).mode);
    fs.renameSync(temporary, file);
  } catch (error) {
    fs.rmSync(temporary, { force: true });
    throw error instanceof CliError ? error : writeFailure(file, error);
  }
}

module.exports = {
  dataUrlParts,
  renderDocument,
  renderMergedMap,
  writeOutput,
  writeFile,
  writeStandardOutput,
  replaceFile,
};
