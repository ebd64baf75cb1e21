# The watch-folder user service as systemd reads it. systemd-analyze verify reports unknown keys
# and values it cannot parse as warnings and still ends with 0, so any message fails the check.
# A user manager's lookups need a private runtime folder.
file(MAKE_DIRECTORY ${RUNTIME})
file(CHMOD ${RUNTIME} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(ENV{XDG_RUNTIME_DIR} ${RUNTIME})
execute_process(COMMAND systemd-analyze --user verify ${UNIT}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
  message(FATAL_ERROR "systemd-analyze verify ${UNIT} (${status}):\n${out}${err}")
endif()
