# ZV_SANITIZE="address;undefined" instruments every target of the build, without recovery, so
# that the first report fails the run.
if(ZV_SANITIZE)
  list(JOIN ZV_SANITIZE "," zv_sanitizer_list)
  add_compile_options(-fsanitize=${zv_sanitizer_list} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${zv_sanitizer_list})
endif()
