// remapping.d.ts against the .d.ts of @ampproject/remapping, the former name of the same library
// (@angular/build calls it from CommonJS, `require(...).default`): one entry serves both.
import type amp = require('@ampproject/remapping');
import type ours = require('zenvora-sourcemap/remapping');
import type { Assignable, Same, Check } from './remapping_peer_types.mjs';

export type Checks = [
  Check<Assignable<typeof ours.default, typeof amp.default>>,
  Check<Assignable<Parameters<typeof amp.default>, Parameters<typeof ours.default>>>,
  Check<Same<amp.LoaderContext, ours.LoaderContext>>,
  Check<Same<amp.Options, ours.Options>>,
  Check<Same<amp.SourceMapSegment, ours.SourceMapSegment>>,
  Check<Same<amp.RawSourceMap, ours.RawSourceMap>>,
  Check<Same<amp.DecodedSourceMap, ours.DecodedSourceMap>>,
  Check<Same<amp.SourceMap, ours.SourceMap>>,
  Check<Assignable<amp.SourceMapInput, ours.SourceMapInput>>,
];
