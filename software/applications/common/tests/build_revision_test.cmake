# The revision header's writer, run as the build runs it: "unknown" outside a git checkout,
# the short commit id inside one, the header left untouched while the commit is the same
# (so that a build after no commit recompiles nothing) and rewritten after a new commit.
#
#   cmake -DWRITER=<write_build_revision.cmake> -DTEMPLATE=<build_info_values.h.in>
#         -DWORK_DIR=<scratch folder> [-DGIT_EXECUTABLE=<git>] -P build_revision_test.cmake
if(NOT GIT_EXECUTABLE)
  set(GIT_EXECUTABLE git)
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/outside" "${WORK_DIR}/checkout")
# Git looks no further up than the scratch folder, which lies inside this very checkout.
set(ENV{GIT_CEILING_DIRECTORIES} "${WORK_DIR}")
set(ENV{GIT_CONFIG_NOSYSTEM} 1)
set(ENV{HOME} "${WORK_DIR}")

function(write_header source output)
  execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${source} -DTEMPLATE=${TEMPLATE} -DOUTPUT=${output}
                          -DGIT_EXECUTABLE=${GIT_EXECUTABLE} -P "${WRITER}"
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the writer failed: ${result}")
  endif()
endfunction()

function(expect_revision output expected)
  file(STRINGS "${output}" line REGEX "FERRIX_SOURCE_REVISION")
  if(NOT line STREQUAL "#define FERRIX_SOURCE_REVISION \"${expected}\"")
    message(FATAL_ERROR "expected revision ${expected}, the header says: ${line}")
  endif()
endfunction()

function(git)
  execute_process(COMMAND "${GIT_EXECUTABLE}" -c user.name=Test -c user.email=test@localhost ${ARGN}
                  WORKING_DIRECTORY "${WORK_DIR}/checkout" RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "git ${ARGN} failed")
  endif()
endfunction()

function(head_revision out)
  execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --short HEAD WORKING_DIRECTORY "${WORK_DIR}/checkout"
                  OUTPUT_VARIABLE revision OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${out} "${revision}" PARENT_SCOPE)
endfunction()

# 1. Outside a checkout.
write_header("${WORK_DIR}/outside" "${WORK_DIR}/outside.h")
expect_revision("${WORK_DIR}/outside.h" unknown)

# 2. Inside one: written, then left alone while the commit stays.
execute_process(COMMAND "${GIT_EXECUTABLE}" --version RESULT_VARIABLE has_git OUTPUT_QUIET ERROR_QUIET)
if(NOT has_git EQUAL 0)
  message(STATUS "no git: the checkout cases are not run")
  return()
endif()
git(init -q)
file(WRITE "${WORK_DIR}/checkout/a.txt" "one\n")
git(add a.txt)
git(commit -q -m one)
head_revision(first)
set(header "${WORK_DIR}/inside.h")
write_header("${WORK_DIR}/checkout" "${header}")
expect_revision("${header}" "${first}")

# The same revision leaves the header as it is, its time included, so that the build sees
# nothing to recompile.
file(TIMESTAMP "${header}" before "%Y%m%d%H%M%S")
execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 1.1)
write_header("${WORK_DIR}/checkout" "${header}")
file(TIMESTAMP "${header}" after "%Y%m%d%H%M%S")
if(NOT before STREQUAL after)
  message(FATAL_ERROR "the header was rewritten with the same revision (${before} -> ${after})")
endif()

# 3. A new commit rewrites it.
file(WRITE "${WORK_DIR}/checkout/a.txt" "two\n")
git(commit -q -a -m two)
head_revision(second)
if(second STREQUAL first)
  message(FATAL_ERROR "the second commit has the first one's id")
endif()
write_header("${WORK_DIR}/checkout" "${header}")
expect_revision("${header}" "${second}")
