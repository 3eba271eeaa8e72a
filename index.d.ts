// Type declarations for zenvora-sourcemap. The module exports one class, `SourceMap`.

declare const sourceMapExternalBrand: unique symbol;

/**
 * An opaque external value made by `toExternalSourcemap`. JavaScript can only hand it back to
 * `SourceMap.newFromExternalSourcemap` or to other native code.
 */
export interface SourceMapExternal {
  readonly [sourceMapExternalBrand]: never;
}

/** The `code` of an error thrown by the module: the name of a Node-API status. */
export type SourceMapErrorCode =
  | 'Ok'
  | 'InvalidArg'
  | 'ObjectExpected'
  | 'StringExpected'
  | 'NameExpected'
  | 'FunctionExpected'
  | 'NumberExpected'
  | 'BooleanExpected'
  | 'ArrayExpected'
  | 'GenericFailure'
  | 'PendingException'
  | 'Cancelled'
  | 'EscapeCalledTwice'
  | 'HandleScopeMismatch'
  | 'CallbackScopeMismatch'
  | 'QueueFull'
  | 'Closing'
  | 'BigintExpected'
  | 'DateExpected'
  | 'ArrayBufferExpected'
  | 'DetachableArraybufferExpected'
  | 'WouldDeadlock'
  | 'Unknown';

/**
 * What the module throws: a plain `Error` with a `code`, and a `mapIndex` when the error names
 * one element of the `mergeMaps` array. The one exception is a direct `new SourceMap()`, which
 * throws an `Error` without `code`.
 */
export interface SourceMapError extends Error {
  code: SourceMapErrorCode;
  /** The index in the `mergeMaps` array of the map that the error names, when it names one. */
  mapIndex?: number;
}

/**
 * One input map as `mergeMaps` reads it from its JSON text. Any other key (`version`, `file`,
 * `sourceRoot`, `x_google_ignoreList`, ...) is allowed and skipped. The offsets are read but not
 * applied. The same six fields may also be given as a JSON array in this order.
 */
export interface SourceMapInput {
  mappings: string;
  sources?: ReadonlyArray<string | null> | null;
  sourcesContent?: ReadonlyArray<string | null> | null;
  names?: ReadonlyArray<string> | null;
  lineOffset?: number | null;
  columnOffset?: number | null;
  /** Any other key, whatever its value, is skipped. */
  [key: string]: unknown;
}

/** The JSON document that `toString` returns, after `JSON.parse`. */
export interface SourceMapDocument {
  version: 3;
  mappings: string;
  names: string[];
  sources: string[];
  sourcesContent: string[];
  file: null;
}

/** A composed source map held in native memory. */
export declare class SourceMap {
  /** Not callable from JavaScript: `new SourceMap()` throws. Instances come from the statics. */
  protected constructor();

  /**
   * Composes a chain of maps, given as JSON texts with the last transformation first: element 0
   * maps the final generated file, the last element maps the first step's output to its
   * sources. Throws a `SourceMapError` for a non-array, an empty array, a non-string element, a
   * text that is not a valid map, or mappings the engine rejects.
   */
  static mergeMaps(maps: readonly string[]): SourceMap;

  /** A new, independent copy of the map that `external` points at. */
  static newFromExternalSourcemap(external: SourceMapExternal): SourceMap;

  /** The JSON source map document (revision 3), with no whitespace. */
  toString(): string;

  /** The document as `data:application/json;charset=utf-8;base64,...`. */
  toUrl(): string;

  /** Does nothing. */
  toComment(): undefined;

  /** Does nothing. */
  toMap(): undefined;

  /** An external value pointing at this instance's map, for native code. */
  toExternalSourcemap(): SourceMapExternal;
}
