// Type declarations for zenvora-sourcemap/remapping, a drop-in for @jridgewell/remapping: the
// same call, loader context, options and result.

declare namespace remapping {
  /** A decoded segment: [column], or [column, source, line, column] with an optional name. */
  export type SourceMapSegment =
    [number] | [number, number, number, number] | [number, number, number, number, number];

  export interface SourceMapV3 {
    file?: string | null;
    names: string[];
    sourceRoot?: string;
    sources: (string | null)[];
    sourcesContent?: (string | null)[];
    version: 3;
    ignoreList?: number[];
  }

  /** A map whose mappings are the VLQ text. */
  export interface EncodedSourceMap extends SourceMapV3 {
    mappings: string;
  }

  /** A map whose mappings are arrays of segments, one array per generated line. */
  export interface DecodedSourceMap extends SourceMapV3 {
    mappings: SourceMapSegment[][];
  }

  /** One section of an index map: where it starts in the generated file, and its map. */
  export interface Section {
    offset: { line: number; column: number };
    map: EncodedSourceMap | DecodedSourceMap | SectionedSourceMap;
  }

  /** An index map, which this entry flattens. */
  export interface SectionedSourceMap {
    file?: string | null;
    sections: Section[];
    version: 3;
  }

  /** The older name of `ignoreList`, which an input map may carry instead. */
  export interface XInput {
    x_google_ignoreList?: SourceMapV3['ignoreList'];
  }

  export type EncodedSourceMapXInput = EncodedSourceMap & XInput;
  export type DecodedSourceMapXInput = DecodedSourceMap & XInput;

  /**
   * The public fields of a `TraceMap` of @jridgewell/trace-mapping, which this entry takes as the
   * peer does (its mappings are read from the instance; the package is not needed).
   */
  export interface TraceMap {
    version: SourceMapV3['version'];
    file: SourceMapV3['file'];
    names: SourceMapV3['names'];
    sourceRoot: SourceMapV3['sourceRoot'];
    sources: SourceMapV3['sources'];
    sourcesContent: SourceMapV3['sourcesContent'];
    ignoreList: SourceMapV3['ignoreList'];
    resolvedSources: string[];
  }

  /** A map as an object, as its JSON text or as a TraceMap; index maps too, beyond the peer. */
  export type SourceMapInput =
    string | EncodedSourceMapXInput | DecodedSourceMapXInput | TraceMap | SectionedSourceMap;

  /** What the loader learns about a source, and what it may change for a source it leaves. */
  export interface LoaderContext {
    readonly importer: string;
    readonly depth: number;
    source: string;
    content: string | null | undefined;
    ignore: boolean | undefined;
  }

  /** Gives the map of `file` to descend into, or nothing for an original source. */
  export type SourceMapLoader = (
    file: string,
    ctx: LoaderContext,
  ) => SourceMapInput | null | undefined | void;

  export interface Options {
    excludeContent?: boolean;
    decodedMappings?: boolean;
  }

  /** The composed map. */
  export interface SourceMap {
    file?: string | null;
    mappings: EncodedSourceMap['mappings'] | DecodedSourceMap['mappings'];
    sourceRoot?: string;
    names: string[];
    sources: (string | null)[];
    sourcesContent?: (string | null)[];
    version: 3;
    ignoreList: number[] | undefined;
    /** The map as JSON text. */
    toString(): string;
  }

  /** The peer's name for an encoded map. */
  export type RawSourceMap = EncodedSourceMap;

  export { remapping as default, remapping };
}

/**
 * Traces the mappings of `input` (one map, or maps with the latest transformation first)
 * through the maps that `loader` gives for its sources, down to the original sources.
 * `options` as a boolean means `excludeContent`.
 */
declare function remapping(
  input: remapping.SourceMapInput | remapping.SourceMapInput[],
  loader: remapping.SourceMapLoader,
  options?: boolean | remapping.Options,
): remapping.SourceMap;

export = remapping;
