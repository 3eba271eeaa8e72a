// Type-checked against remapping.d.ts through the package's "exports" (require condition).
import remapping = require('zenvora-sourcemap/remapping');

const loader: remapping.SourceMapLoader = (file, ctx) => {
  ctx.source = file;
  ctx.content = null;
  ctx.ignore = ctx.depth > 2;
  return ctx.importer === '' ? '{"version":3,"sources":[],"names":[],"mappings":""}' : null;
};
const map: remapping.SourceMap = remapping(
  { version: 3, sources: ['a.js'], names: [], mappings: 'AAAA' },
  loader,
);
const text: string = map.toString();
const same: typeof remapping = remapping.default;
remapping.remapping([map.toString()], () => undefined, { decodedMappings: true });

// @ts-expect-error the options are a boolean or an object
remapping('{}', loader, 'yes');

export = [text, same];
