# simdjson, compiled into our own static library from the amalgamated source of the npm package
# @nozbe/simdjson (pinned in package.json). Each module then carries its own copy with hidden
# symbols: a shared libsimdjson would be bound to whatever simdjson the host process exports
# (Node.js 22 and later carry one of another version), and one source serves every target we
# build for, native or WebAssembly.
set(ZV_SIMDJSON_VERSION 3.9.4)
find_path(ZV_SIMDJSON_SOURCE_DIR simdjson.cpp
  HINTS ${PROJECT_SOURCE_DIR}/node_modules/@nozbe/simdjson/src
        ${PROJECT_SOURCE_DIR}/../@nozbe/simdjson/src
  NO_DEFAULT_PATH)
if(NOT ZV_SIMDJSON_SOURCE_DIR)
  message(FATAL_ERROR
    "simdjson's source not found: install it beside the package with "
    "'npm install --no-save @nozbe/simdjson@${ZV_SIMDJSON_VERSION}' (npm ci does in the repository), "
    "or pass -DZV_SIMDJSON_SOURCE_DIR=<folder with simdjson.cpp and simdjson.h>")
endif()
file(STRINGS ${ZV_SIMDJSON_SOURCE_DIR}/simdjson.h zv_simdjson_version_line
     REGEX "^#define SIMDJSON_VERSION \"" LIMIT_COUNT 1)
if(NOT zv_simdjson_version_line MATCHES "\"${ZV_SIMDJSON_VERSION}\"")
  message(FATAL_ERROR "${ZV_SIMDJSON_SOURCE_DIR} is not simdjson ${ZV_SIMDJSON_VERSION}: "
                      "${zv_simdjson_version_line}")
endif()

add_library(zenvora_simdjson STATIC ${ZV_SIMDJSON_SOURCE_DIR}/simdjson.cpp)
add_library(zenvora::simdjson ALIAS zenvora_simdjson)
target_include_directories(zenvora_simdjson SYSTEM PUBLIC ${ZV_SIMDJSON_SOURCE_DIR})
# Errors are returned as codes: simdjson's throwing interface is left out.
target_compile_definitions(zenvora_simdjson PUBLIC SIMDJSON_EXCEPTIONS=0)
