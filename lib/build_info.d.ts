declare namespace buildInfo {
  /** Which build of one of the package's modules this process loaded. */
  interface LoadedBuild {
    /** 'native': a build made in the package or a prebuilt binary; 'wasm': the WebAssembly build. */
    kind: 'native' | 'wasm';
    /** The file that was loaded. */
    file: string;
  }
}

/** The package's addon, loaded as the package entry loads it; `remapping` loads the remapping entry's module. */
declare const buildInfo: buildInfo.LoadedBuild & { readonly remapping: buildInfo.LoadedBuild };
export = buildInfo;
