# TOVANA_FUZZ: a clang build of the core alone, instrumented for libFuzzer (fuzzer-no-link) and
# run under AddressSanitizer and UndefinedBehaviorSanitizer, with the fuzz targets of fuzz/.
option(TOVANA_FUZZ "Build the libFuzzer targets (clang) instead of the program" OFF)
if(TOVANA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TOVANA_FUZZ needs clang: -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
