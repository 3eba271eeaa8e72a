'use strict';
// The two ways the command line tool stops early. Each carries the exit status it ends with.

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

module.exports = { CliError, UsageError };
