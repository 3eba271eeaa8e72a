// Type-checked against index.d.ts through the package's "exports" (require condition).
import zenvora = require('zenvora-sourcemap');
import buildInfo = require('zenvora-sourcemap/build-info');

const map: zenvora.SourceMap = zenvora.SourceMap.mergeMaps(['{"mappings":""}']);
const text: string = map.toString();

// @ts-expect-error the module exports only the class
zenvora.mergeMaps([text]);

const kind: 'native' | 'wasm' = buildInfo.kind;
const remappingFile: string = buildInfo.remapping.file;
// @ts-expect-error a build is native or wasm, nothing else
const other: 'prebuilt' = buildInfo.kind;
void [kind, remappingFile, other];

export = text;
