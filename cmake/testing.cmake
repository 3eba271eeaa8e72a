# zv_add_test_suite(<target> LABEL <label> SOURCES <files...> LIBRARIES <libs...>): one GoogleTest
# executable whose tests ctest discovers under a per-layer label (ctest -L <label>).
function(zv_add_test_suite target)
  cmake_parse_arguments(PARSE_ARGV 1 ZV_SUITE "" "LABEL" "SOURCES;LIBRARIES")
  if(NOT ZV_SUITE_SOURCES)
    return()
  endif()
  add_executable(${target} ${ZV_SUITE_SOURCES})
  target_link_libraries(${target} PRIVATE ${ZV_SUITE_LIBRARIES} zv_warnings GTest::gtest
                                          GTest::gtest_main)
  gtest_discover_tests(${target} PROPERTIES LABELS ${ZV_SUITE_LABEL} DISCOVERY_TIMEOUT 60)
endfunction()
