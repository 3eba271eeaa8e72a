# Strict warnings for our own targets only; third-party headers come in as SYSTEM.
add_library(zv_warnings INTERFACE)
target_compile_options(zv_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                             -Wsign-conversion)
if(ZV_WERROR)
  target_compile_options(zv_warnings INTERFACE -Werror)
endif()
