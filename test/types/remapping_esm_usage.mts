// Type-checked against remapping.d.ts through the package's "exports" (import condition).
import remapping, { remapping as named } from 'zenvora-sourcemap/remapping';
import type { LoaderContext, SourceMapSegment } from 'zenvora-sourcemap/remapping';

const seen: LoaderContext[] = [];
const result = remapping('{"version":3,"sources":[],"names":[],"mappings":""}', (_file, ctx) => {
  seen.push(ctx);
});
const segments = named(result.toString(), () => null, { decodedMappings: true })
  .mappings as SourceMapSegment[][];
export const lines: number = segments.length;
