// Type-checked against index.d.ts through the package's "exports" (require condition).
import zenvora = require('zenvora-sourcemap');

const map: zenvora.SourceMap = zenvora.SourceMap.mergeMaps(['{"mappings":""}']);
const text: string = map.toString();

// @ts-expect-error the module exports only the class
zenvora.mergeMaps([text]);

export = text;
