# Helpers that give every component the same build shape: a static library with
# unity batches and precompiled standard/Qt headers, and one test executable.

# Unity batches can be switched off (-DKORVEL_UNITY=OFF: every file compiles on its own, which
# shows a missing include) or cut to another size (-DKORVEL_UNITY_BATCH_SIZE=0: one batch per
# target, which shows two files' file-local names that clash). Sources must build in any batching.
option(KORVEL_UNITY "Compile library and test sources in unity batches" ON)
set(KORVEL_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per unity batch (0: one batch per target)")
if(DEFINED CMAKE_UNITY_BUILD AND NOT CMAKE_UNITY_BUILD)
  set(KORVEL_UNITY OFF)
endif()

set(KORVEL_PCH_HEADERS
  <algorithm> <atomic> <cstdint> <functional> <map> <memory> <mutex> <set>
  <string> <unordered_map> <utility> <vector>
  <QtCore/QByteArray> <QtCore/QString> <QtCore/QVariant> <QtCore/QObject>)

# korvel_add_library(<target> [SOURCE_DIRS dir ...] [INCLUDE_ROOT dir] [EXCLUDE file ...] [LINK ...]):
# every .cpp/.h under the source folders (default src/) belongs to the target, but for the
# excluded files (relative to the component's folder); headers are included relative to
# the include root (default src/).
function(korvel_add_library target)
  cmake_parse_arguments(ARG "" "INCLUDE_ROOT" "SOURCE_DIRS;EXCLUDE;LINK" ${ARGN})
  if(NOT ARG_SOURCE_DIRS)
    set(ARG_SOURCE_DIRS src)
  endif()
  if(NOT ARG_INCLUDE_ROOT)
    set(ARG_INCLUDE_ROOT src)
  endif()
  set(sources)
  foreach(dir IN LISTS ARG_SOURCE_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
    list(APPEND sources ${found})
  endforeach()
  list(FILTER sources EXCLUDE REGEX "/(tests|fuzz)/")
  foreach(file IN LISTS ARG_EXCLUDE)
    set(excluded ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    cmake_path(NORMAL_PATH excluded)
    foreach(source IN LISTS sources)
      set(normalised ${source})
      cmake_path(NORMAL_PATH normalised)
      if(normalised STREQUAL excluded)
        list(REMOVE_ITEM sources ${source})
      endif()
    endforeach()
  endforeach()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_INCLUDE_ROOT})
  target_link_libraries(${target} PUBLIC ${ARG_LINK})
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${KORVEL_UNITY}
                        UNITY_BUILD_BATCH_SIZE ${KORVEL_UNITY_BATCH_SIZE})
  target_precompile_headers(${target} PRIVATE ${KORVEL_PCH_HEADERS})
endfunction()

# korvel_add_tests(<library> [LINK ...]) makes <library>_tests from every .cpp in tests/,
# registered with CTest.
function(korvel_add_tests library)
  if(NOT KORVEL_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  set(target ${library}_tests)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h)
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${library} ${ARG_LINK} korvel_test_support GTest::gtest GTest::gmock)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${KORVEL_UNITY}
                        UNITY_BUILD_BATCH_SIZE ${KORVEL_UNITY_BATCH_SIZE})
  target_precompile_headers(${target} PRIVATE ${KORVEL_PCH_HEADERS} <gtest/gtest.h>)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
