// Type-checked against index.d.ts through the package's "exports" (import condition).
import { SourceMap } from 'zenvora-sourcemap';
import * as namespace from 'zenvora-sourcemap';
// @ts-expect-error the ES module entry has no default export, only the named class
import zenvoraDefault from 'zenvora-sourcemap';
import type {
  SourceMapDocument,
  SourceMapError,
  SourceMapErrorCode,
  SourceMapExternal,
  SourceMapInput,
} from 'zenvora-sourcemap';

const minified: SourceMapInput = { mappings: 'AAAA', sources: ['bundle.js'], names: ['greet'] };
const bundle: SourceMapInput = { mappings: 'AAAA', sources: ['a.ts', null], sourcesContent: null };
// The keys that mergeMaps skips are allowed, as a map written by another tool carries them.
const written: SourceMapInput = {
  version: 3,
  file: 'bundle.js',
  sourceRoot: '',
  mappings: 'AAAA',
  x_google_ignoreList: [0],
};
const sameClass: typeof SourceMap = namespace.SourceMap;
const map: SourceMap = SourceMap.mergeMaps([JSON.stringify(minified), JSON.stringify(bundle)]);

const text: string = map.toString();
const url: string = map.toUrl();
const document = JSON.parse(text) as SourceMapDocument;
const version: 3 = document.version;
const file: null = document.file;

const external: SourceMapExternal = map.toExternalSourcemap();
const copy: SourceMap = SourceMap.newFromExternalSourcemap(external);
const nothing: undefined = copy.toComment();
const nothingEither: undefined = copy.toMap();

let described: string = '';
try {
  SourceMap.mergeMaps([]);
} catch (error) {
  const { code, message, mapIndex } = error as SourceMapError;
  const known: SourceMapErrorCode = code;
  const at: number | undefined = mapIndex;
  described = `${known}: ${message} (map ${at ?? 'none'})`;
}

// @ts-expect-error JavaScript cannot construct the class
new SourceMap();

// @ts-expect-error mergeMaps takes an array of JSON texts, not one text
SourceMap.mergeMaps(text);

// @ts-expect-error the elements are JSON texts, not parsed maps
SourceMap.mergeMaps([minified]);

// @ts-expect-error only values made by toExternalSourcemap are accepted
SourceMap.newFromExternalSourcemap({});

// @ts-expect-error codes are Node-API status names
const wrongCode: SourceMapErrorCode = 'EINVAL';

// @ts-expect-error mappings is required in an input map
const incomplete: SourceMapInput = { sources: [] };

// @ts-expect-error a listed key keeps its type
const wrongMappings: SourceMapInput = { mappings: 1 };

export { url, version, file, nothing, nothingEither, wrongCode, incomplete, written, sameClass };
export { described };
export { zenvoraDefault, wrongMappings };
