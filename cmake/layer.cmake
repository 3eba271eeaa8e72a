# zv_add_layer(<target> ALIAS <alias> SOURCES <files...> [PUBLIC <libs...>] [PRIVATE <libs...>]):
# one layer's static library, its include/ folder public, our warnings on, known by its alias.
function(zv_add_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 ZV_LAYER "" "ALIAS" "SOURCES;PUBLIC;PRIVATE")
  add_library(${target} STATIC ${ZV_LAYER_SOURCES})
  add_library(${ZV_LAYER_ALIAS} ALIAS ${target})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_link_libraries(${target} PUBLIC ${ZV_LAYER_PUBLIC} PRIVATE ${ZV_LAYER_PRIVATE} zv_warnings)
endfunction()
