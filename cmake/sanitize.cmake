# TOVANA_SANITIZE: everything built here runs under AddressSanitizer and UndefinedBehaviorSanitizer.
# A report ends the program (no recovery), so a test that triggers one fails.
option(TOVANA_SANITIZE "Build with -fsanitize=address,undefined" OFF)
if(TOVANA_SANITIZE)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    message(FATAL_ERROR "TOVANA_SANITIZE needs GCC or Clang")
  endif()
  # GCC leaves float-to-integer overflow out of "undefined"; it is asked for by name.
  set(TOVANA_SANITIZERS address,undefined,float-cast-overflow)
  # No optimisation and line tables only: reports keep whole stacks with file and line, and the
  # build takes a fraction of an optimised one with full debug information. The tests spend their
  # time waiting on ffmpeg, which is not built here.
  add_compile_options(-fsanitize=${TOVANA_SANITIZERS} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -O0 -g1)
  add_link_options(-fsanitize=${TOVANA_SANITIZERS})
endif()
