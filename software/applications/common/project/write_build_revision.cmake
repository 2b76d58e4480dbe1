# Writes the header that names the sources' revision. It runs on every build and leaves the
# header alone while the revision is the same, so that an unchanged checkout recompiles
# nothing and a new commit recompiles only the one file that reads it.
#
#   cmake -DSOURCE_DIR=<checkout> -DTEMPLATE=<build_info_values.h.in> -DOUTPUT=<header>
#         [-DGIT_EXECUTABLE=<git>] -P write_build_revision.cmake
foreach(argument SOURCE_DIR TEMPLATE OUTPUT)
  if(NOT DEFINED ${argument})
    message(FATAL_ERROR "write_build_revision.cmake needs -D${argument}=...")
  endif()
endforeach()
if(NOT GIT_EXECUTABLE)
  set(GIT_EXECUTABLE git)
endif()

set(FERRIX_SOURCE_REVISION "")
execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --short HEAD
                WORKING_DIRECTORY "${SOURCE_DIR}"
                RESULT_VARIABLE result
                OUTPUT_VARIABLE FERRIX_SOURCE_REVISION
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT result EQUAL 0 OR NOT FERRIX_SOURCE_REVISION MATCHES "^[0-9a-f]+$")
  set(FERRIX_SOURCE_REVISION unknown)
endif()

# configure_file leaves an output whose text would not change untouched.
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
