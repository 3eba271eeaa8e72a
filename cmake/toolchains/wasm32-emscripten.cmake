# WebAssembly (wasm32) with Debian's emscripten used as a compiler only: the modules are
# standalone .wasm files whose Node-API comes from emnapi (npm), loaded by lib/wasm_addon.js.
# Exceptions are WebAssembly exceptions (-fwasm-exceptions), so that std::bad_alloc reaches the
# out-of-memory handling as it does natively. No threads: the pool's sequential form.
#   cmake --preset wasm   (needs `npm ci` for emnapi and simdjson's source)
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

set(CMAKE_CXX_FLAGS_INIT
    "-fwasm-exceptions -include ${CMAKE_CURRENT_LIST_DIR}/emscripten_libcxx_compat.h")
set(CMAKE_C_FLAGS_INIT "-fwasm-exceptions")
set(ZV_THREADS OFF CACHE BOOL "" FORCE)
set(ZV_WASM ON CACHE BOOL "Build the Node.js modules as WebAssembly for emnapi" FORCE)
# Emscripten's toolchain looks for headers in its sysroot alone; simdjson's source and emnapi are
# found in node_modules.
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
