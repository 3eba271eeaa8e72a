// remapping.d.ts against the .d.ts of @jridgewell/remapping and @jridgewell/trace-mapping: what
// the peer's types accept, ours accept; what ours give, the peer's types take; the types of the
// same name are the same. Each check is a type that must resolve to `true`.
import type * as Peer from '@jridgewell/remapping';
import type peerRemapping from '@jridgewell/remapping';
import type { TraceMap as PeerTraceMap, SectionedSourceMapInput } from '@jridgewell/trace-mapping';
import type * as Ours from 'zenvora-sourcemap/remapping';
import type ours from 'zenvora-sourcemap/remapping';

export type Assignable<From, To> = [From] extends [To] ? true : false;
export type Same<A, B> = [Assignable<A, B>, Assignable<B, A>] extends [true, true] ? true : false;
export type Check<T extends true> = T;

export type Checks = [
  // The data types of the same name are the same both ways.
  Check<Same<Peer.SourceMapSegment, Ours.SourceMapSegment>>,
  Check<Same<Peer.EncodedSourceMap, Ours.EncodedSourceMap>>,
  Check<Same<Peer.RawSourceMap, Ours.RawSourceMap>>,
  Check<Same<Peer.DecodedSourceMap, Ours.DecodedSourceMap>>,
  Check<Same<Peer.LoaderContext, Ours.LoaderContext>>,
  Check<Same<Peer.Options, Ours.Options>>,
  Check<Same<Peer.SourceMap, Ours.SourceMap>>,
  // Every input of the peer is one of ours, TraceMaps included; ours adds only index maps, which
  // the peer takes in trace-mapping's FlattenMap instead.
  Check<Assignable<Peer.SourceMapInput, Ours.SourceMapInput>>,
  Check<Assignable<PeerTraceMap, Ours.TraceMap>>,
  Check<Assignable<Exclude<Ours.SourceMapInput, Ours.TraceMap>, SectionedSourceMapInput>>,
  Check<Assignable<Peer.SourceMapLoader, Ours.SourceMapLoader>>,
  // Ours can stand wherever the peer's function is expected, and takes everything it takes.
  Check<Assignable<typeof ours, typeof peerRemapping>>,
  Check<Assignable<Parameters<typeof peerRemapping>, Parameters<typeof ours>>>,
];

// And the failures a check reports, so that none of them holds trivially.
// @ts-expect-error a loader's answer of ours (an index map) is not one of the peer's
export type Fails = Check<Assignable<Ours.SourceMapLoader, Peer.SourceMapLoader>>;
