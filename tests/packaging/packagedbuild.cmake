# Configures, builds and installs Tovana as a distribution would: a Release build without tests,
# benchmarks and updater, where asking for Qt Test fails, installed with `cmake --install --strip`.
# Then checks what was installed. Run by CTest with SOURCE, BINARY and GENERATOR.
set(build ${BINARY}/packaged-build)
set(stage ${BINARY}/packaged-install)
file(REMOVE_RECURSE ${stage})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN}\nfailed (${rc}):\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

string(TIMESTAMP started "%s")
run(${CMAKE_COMMAND} -S ${SOURCE} -B ${build} -G ${GENERATOR} -DCMAKE_BUILD_TYPE=Release
    -DTOVANA_BUILD_TESTS=OFF -DTOVANA_BUILD_BENCHMARKS=OFF -DTOVANA_UPDATER=OFF
    -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON)
run(${CMAKE_COMMAND} --build ${build})
run(${CMAKE_COMMAND} --install ${build} --prefix ${stage} --strip)
string(TIMESTAMP ended "%s")
math(EXPR seconds "${ended} - ${started}")
message(STATUS "configured, built and installed in ${seconds} s")

foreach(file bin/tovana bin/tovana-probe share/applications/tovana.desktop
             share/metainfo/example.zendri.Tovana.metainfo.xml
             share/icons/hicolor/scalable/apps/tovana.svg share/icons/hicolor/256x256/apps/tovana.png
             share/icons/hicolor/16x16/apps/tovana.png share/doc/Tovana/LICENSE
             share/systemd/user/tovana-watch.service)
  if(NOT EXISTS ${stage}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
# The user service runs the installed tovana-cli.
file(STRINGS ${stage}/share/systemd/user/tovana-watch.service exec REGEX "^ExecStart=")
if(NOT exec MATCHES "^ExecStart=${stage}/bin/tovana-cli ")
  message(FATAL_ERROR "the user service does not run the installed tovana-cli: ${exec}")
endif()
file(GLOB leftovers ${build}/tests ${build}/bench)
if(leftovers)
  message(FATAL_ERROR "tests or benchmarks were built: ${leftovers}")
endif()

# Stripped: no symbol table left in the installed program.
run(nm ${stage}/bin/tovana)
if(NOT out MATCHES "no symbols")
  message(FATAL_ERROR "the installed program is not stripped")
endif()
# No updater in the program: the built (unstripped) binary has none of its code.
run(nm -C ${build}/src/tovana)
if(out MATCHES "Updater::")
  message(FATAL_ERROR "the updater is built in")
endif()
run(${stage}/bin/tovana --version)
if(NOT out STREQUAL "Tovana 1.0.2\n")
  message(FATAL_ERROR "the installed program answers --version with: ${out}")
endif()
