#!/usr/bin/env node
'use strict';
// zenvora-merge: composes a chain of source maps from the command line; see `zenvora-merge --help`.
const { main } = require('../lib/cli/main');

process.exitCode = main(process.argv.slice(2));
