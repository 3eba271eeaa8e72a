'use strict';
// The two ways the command line tool stops early, each with the exit status it ends with, and
// the warnings it prints on the way without stopping.

/** A failure while doing the work: an unreadable file, bad JSON, a refused URL, a module error. */
class CliError extends Error {
  constructor(message) {
    super(message);
    this.name = 'CliError';
    this.exitCode = 1;
  }
}

/** The command line itself is wrong: an unknown option, a missing value, no maps given. */
class UsageError extends Error {
  constructor(message) {
    super(message);
    this.name = 'UsageError';
    this.exitCode = 2;
  }
}

/** A message as one line: its first line, so that no error or warning runs over several. */
function oneLine(message) {
  const text = String(message);
  const end = text.indexOf('\n');
  return end < 0 ? text : text.slice(0, end).trimEnd();
}

/** Prints each warning once, on standard error. */
class Warnings {
  constructor(stream = process.stderr) {
    this.stream = stream;
    this.said = new Set();
  }

  /** Prints `message` unless a warning with the same `key` (default: the message) was printed. */
  warn(message, key = message) {
    if (this.said.has(key)) return;
    this.said.add(key);
    this.stream.write(`zenvora-merge: warning: ${oneLine(message)}\n`);
  }
}

module.exports = { CliError, UsageError, Warnings, oneLine };
