'use strict';
// `zenvora-sourcemap/build-info`: which build of the package's addon this process runs, after
// loading it as the package entry does. { kind, file, remapping }: `kind` is 'native' (a build
// made in the package or a prebuilt binary) or 'wasm' (the WebAssembly build), `file` the file
// loaded; `remapping` describes the remapping entry's module the same way, loading it on first
// use.
const { loadedBuild } = require('./load_addon');

require('../index.js');
const main = loadedBuild('zenvora_sourcemap');

module.exports = {
  kind: main.kind,
  file: main.file,
  get remapping() {
    require('./remapping/native');
    const { kind, file } = loadedBuild('zenvora_remapping');
    return { kind, file };
  },
};
