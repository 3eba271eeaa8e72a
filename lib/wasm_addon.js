'use strict';
// Loads one of the package's modules from its WebAssembly build (`<name>.wasm`, made by
// `cmake --preset wasm`), with Node-API provided by emnapi's runtime. The module is a standalone
// wasm32 file from emscripten: it exports `_initialize` and the Node-API entry, and imports its
// memory, the Node-API functions (from `env`) and two WASI calls, which are answered here so that
// nothing experimental (node:wasi) is needed.
//
// A trap (a WebAssembly.RuntimeError: a fault in the module, never an error of the input, which
// is thrown as a JavaScript error) unwinds the JavaScript stack but leaves the module's own stack
// pointer where it was. Every call into the module therefore restores it when a trap passes, so
// that the module keeps working. Running out of memory is no trap: the module's `new` throws
// std::bad_alloc, which the module turns into its "Out of memory" error as natively.
const fs = require('node:fs');
const { Buffer } = require('node:buffer');
const { instantiateNapiModuleSync } = require('@emnapi/core');
const { getDefaultContext } = require('@emnapi/runtime');

// WebAssembly pages of 64 KiB: the module starts with 16 MiB and may grow to wasm32's 4 GiB.
const PAGE_BYTES = 65536;
const INITIAL_PAGES = 256;
const MAXIMUM_PAGES = 65536;

const ERRNO_SUCCESS = 0;
const ERRNO_INVAL = 28;

/** The two WASI calls the module makes, over `memory()`, the module's memory once it exists. */
function wasiImports(memory) {
  return {
    clock_time_get(id, _precision, timeOut) {
      let nanoseconds;
      if (id === 0) nanoseconds = BigInt(Date.now()) * 1000000n;
      else if (id === 1) nanoseconds = process.hrtime.bigint();
      else return ERRNO_INVAL;
      new DataView(memory().buffer).setBigUint64(timeOut, nanoseconds, true);
      return ERRNO_SUCCESS;
    },
    proc_exit(code) {
      throw new Error(`zenvora-sourcemap: the WebAssembly module exited with code ${code}`);
    },
  };
}

/** Fills `length` bytes at `pointer` with random bytes, as getentropy(3) does. */
function getentropy(memory, pointer, length) {
  require('node:crypto').randomFillSync(new Uint8Array(memory().buffer, pointer, length));
  return 0;
}

/**
 * The module's function table as emnapi calls through it (it only reads entries): every function
 * taken from it restores the module's stack pointer when a trap passes through it, so that a
 * trap in a method or a finalizer leaves the module usable. `exports` gives stackSave and
 * stackRestore.
 */
function guardedTable(table, exports) {
  const wrappers = new Map();
  const guard =
    (fn) =>
    (...args) => {
      const stack = exports.stackSave();
      try {
        return fn(...args);
      } catch (error) {
        if (error instanceof WebAssembly.RuntimeError) exports.stackRestore(stack);
        throw error;
      }
    };
  function get(index) {
    let wrapper = wrappers.get(index);
    if (wrapper === undefined) {
      const fn = table.get(index);
      if (typeof fn !== 'function') return fn;
      wrapper = guard(fn);
      wrappers.set(index, wrapper);
    }
    return wrapper;
  }
  // emnapi checks that it was given a table: the object inherits from Table's prototype and
  // answers `get` itself.
  return Object.create(WebAssembly.Table.prototype, { get: { value: get } });
}

const NAPI_INVALID_ARG = 1;
const NAPI_STRING_EXPECTED = 3;
// NAPI_AUTO_LENGTH, SIZE_MAX of wasm32, as the module passes it.
const AUTO_LENGTH = 0xffffffff;

/**
 * The Node-API string functions that emnapi's runtime implements one character at a time (a
 * 10 MB text took seconds), here over whole blocks of the module's memory with Node's Buffer
 * codecs, which keep every code unit as Node.js does (lone surrogates and NUL bytes included).
 * They check their arguments and report errors through emnapi's `context` as emnapi does.
 */
function blockStringImports(context, memoryOf) {
  const bytes = (pointer, length) => Buffer.from(memoryOf().buffer, pointer, length);
  const writeUint32 = (pointer, value) =>
    new DataView(memoryOf().buffer).setUint32(pointer, value, true);

  /** A string made by `decode(pointer, length)` from `length` units at `pointer` (or up to NUL). */
  function newString(env, pointer, length, result, unitBytes, decode) {
    if (!env) return NAPI_INVALID_ARG;
    const envObject = context.envStore.get(env);
    envObject.checkGCAccess();
    pointer >>>= 0;
    length >>>= 0;
    result >>>= 0;
    if ((length !== 0 && !pointer) || !result) return envObject.setLastError(NAPI_INVALID_ARG);
    if (length === AUTO_LENGTH) {
      const units =
        unitBytes === 1 ? new Uint8Array(memoryOf().buffer) : new Uint16Array(memoryOf().buffer);
      length = units.indexOf(0, pointer / unitBytes) - pointer / unitBytes;
    } else if (length > 0x7fffffff) {
      return envObject.setLastError(NAPI_INVALID_ARG);
    }
    const value = decode(pointer, length);
    writeUint32(result, context.addToCurrentScope(value).id);
    return envObject.clearLastError();
  }

  return {
    napi_create_string_latin1: (env, pointer, length, result) =>
      newString(env, pointer, length, result, 1, (at, count) =>
        bytes(at, count).toString('latin1'),
      ),
    napi_create_string_utf16: (env, pointer, length, result) =>
      newString(env, pointer, length, result, 2, (at, count) =>
        bytes(at, 2 * count).toString('utf16le'),
      ),
    napi_get_value_string_utf16(env, value, buffer, bufferSize, result) {
      if (!env) return NAPI_INVALID_ARG;
      const envObject = context.envStore.get(env);
      envObject.checkGCAccess();
      if (!value) return envObject.setLastError(NAPI_INVALID_ARG);
      buffer >>>= 0;
      bufferSize >>>= 0;
      result >>>= 0;
      const text = context.handleStore.get(value).value;
      if (typeof text !== 'string') return envObject.setLastError(NAPI_STRING_EXPECTED);
      if (!buffer) {
        if (!result) return envObject.setLastError(NAPI_INVALID_ARG);
        writeUint32(result, text.length);
      } else if (bufferSize !== 0) {
        const count = Math.min(text.length, bufferSize - 1);
        const units = Buffer.from(count < text.length ? text.slice(0, count) : text, 'utf16le');
        const memory = new Uint8Array(memoryOf().buffer);
        memory.set(units, buffer);
        memory[buffer + 2 * count] = 0;
        memory[buffer + 2 * count + 1] = 0;
        if (result) writeUint32(result, count);
      } else if (result) {
        writeUint32(result, 0);
      }
      return envObject.clearLastError();
    },
  };
}

/** The memory limit that ZENVORA_WASM_MAXIMUM_MIB sets, in bytes; 4 GiB without it. */
function maximumFromEnvironment(env = process.env) {
  const mib = Number(env.ZENVORA_WASM_MAXIMUM_MIB);
  return Number.isInteger(mib) && mib > 0 ? mib * 1024 * 1024 : MAXIMUM_PAGES * PAGE_BYTES;
}

/**
 * Instantiates the WebAssembly module in `file` and returns its Node-API exports. Its memory may
 * grow to `maximumBytes` (at most, and by default, 4 GiB, or what ZENVORA_WASM_MAXIMUM_MIB says);
 * past that, the module's allocations fail with its "Out of memory" error.
 */
function loadWasmAddon(file, { maximumBytes = maximumFromEnvironment() } = {}) {
  const maximum = Math.max(
    INITIAL_PAGES,
    Math.min(MAXIMUM_PAGES, Math.floor(maximumBytes / PAGE_BYTES)),
  );
  const memory = new WebAssembly.Memory({ initial: INITIAL_PAGES, maximum });
  const memoryOf = () => memory;
  const context = getDefaultContext();
  const { napiModule } = instantiateNapiModuleSync(fs.readFileSync(file), {
    context,
    overwriteImports(imports) {
      imports.env = {
        ...imports.env,
        ...imports.napi,
        ...imports.emnapi,
        ...blockStringImports(context, memoryOf),
        memory,
        emscripten_notify_memory_growth() {},
        getentropy: (pointer, length) => getentropy(memoryOf, pointer, length),
      };
      imports.wasi_snapshot_preview1 = wasiImports(memoryOf);
      return imports;
    },
    getTable: (exports) => guardedTable(exports.__indirect_function_table, exports),
    beforeInit({ instance: started }) {
      // A reactor module runs its static constructors here, before its entry is called.
      started.exports._initialize();
    },
  });
  return napiModule.exports;
}

module.exports = { loadWasmAddon, guardedTable };
