# zv_wasm_module(<target> <file name>): makes the executable <target> the standalone WebAssembly
# module <file name>.wasm in the build folder, its Node-API imported from emnapi's runtime.
set(ZV_EMNAPI_DIR ${PROJECT_SOURCE_DIR}/node_modules/emnapi CACHE PATH "The npm package emnapi")
if(NOT EXISTS ${ZV_EMNAPI_DIR}/include/node/node_api.h)
  message(FATAL_ERROR "emnapi not found in ${ZV_EMNAPI_DIR}: run npm ci")
endif()
set(ZV_NODE_API_INCLUDE_DIR ${ZV_EMNAPI_DIR}/include/node CACHE PATH "" FORCE)

function(zv_wasm_module target file_name)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${file_name} SUFFIX ".wasm" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  target_link_directories(${target} PRIVATE ${ZV_EMNAPI_DIR}/lib/wasm32-wasi)
  target_link_libraries(${target} PRIVATE emnapi)
  target_link_options(${target} PRIVATE
    -sSTANDALONE_WASM --no-entry -fwasm-exceptions
    # The memory is the loader's (lib/wasm_addon.js): it grows up to the maximum the loader
    # gives it, wasm32's 4 GiB unless told otherwise; past that, malloc fails and `new` throws
    # std::bad_alloc.
    -sIMPORTED_MEMORY=1 -sALLOW_MEMORY_GROWTH=1 -sABORTING_MALLOC=0 -sMAXIMUM_MEMORY=4GB
    -sINITIAL_MEMORY=16MB -sTOTAL_STACK=1MB
    "-sEXPORTED_FUNCTIONS=['_malloc','_free','_napi_register_wasm_v1','_node_api_module_get_api_version_v1']"
    -sERROR_ON_UNDEFINED_SYMBOLS=0 -Wl,--import-undefined -Wl,--export-table)
endfunction()
