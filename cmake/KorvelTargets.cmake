# Helpers that give every component the same build shape: a static library with
# unity batches and precompiled standard/Qt headers, and one test executable.
#
# The unity batches are written here rather than by CMake's UNITY_BUILD, which names every
# file by its absolute path: these name them from the source root (found through an
# -iquote of the root given to the batches alone), so a batch is the same text in every
# clone, and ccache, which sees paths under CCACHE_BASEDIR as relative to it, serves one
# clone from another's build (KorvelCompilerCache.cmake).

# Unity batches can be switched off (-DKORVEL_UNITY=OFF: every file compiles on its own, which
# shows a missing include) or cut to another size (-DKORVEL_UNITY_BATCH_SIZE=0: one batch per
# target, which shows two files' file-local names that clash). Sources must build in any batching.
# A target whose files are heavy can hold its batches to fewer files (its KORVEL_UNITY_BATCH_SIZE
# property, the most it takes when the option is larger), so that one batch's compile stays
# within the memory a compile job is given (scripts/env.sh).
option(KORVEL_UNITY "Compile library and test sources in unity batches" ON)
set(KORVEL_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per unity batch (0: one batch per target)")
if(DEFINED CMAKE_UNITY_BUILD AND NOT CMAKE_UNITY_BUILD)
  set(KORVEL_UNITY OFF)
endif()

set(KORVEL_PCH_HEADERS
  <algorithm> <atomic> <cstdint> <functional> <map> <memory> <mutex> <set>
  <string> <unordered_map> <utility> <vector>
  <QtCore/QByteArray> <QtCore/QString> <QtCore/QVariant> <QtCore/QObject>)
# Test programs: GoogleTest, which every test file includes.
set(KORVEL_TEST_PCH_HEADERS <gtest/gtest.h>)
# Targets that link Qt Widgets: nearly every batch of theirs reads the widget headers
# (some 25,000 lines past the Qt Core ones, about 1.5 s of each batch's compile), so they
# come precompiled too; and the Qt Test headers for the test programs that link Qt Test.
set(KORVEL_WIDGETS_PCH_HEADERS
  <QtGui/QAction> <QtGui/QPainter> <QtWidgets/QApplication> <QtWidgets/QBoxLayout>
  <QtWidgets/QLabel> <QtWidgets/QLineEdit> <QtWidgets/QWidget>)
set(KORVEL_QT_TEST_PCH_HEADERS <QtTest/QSignalSpy> <QtTest/QTest>)

# korvel_links(<variable> <target> <library>): whether <target> links <library>, directly
# or through the libraries it links.
function(korvel_links variable target library)
  set(pending ${target})
  set(seen)
  set(found FALSE)
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    if(current STREQUAL library)
      set(found TRUE)
      break()
    endif()
    if(NOT TARGET ${current})
      continue()
    endif()
    get_target_property(imported ${current} IMPORTED)
    set(linked)
    if(NOT imported)
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND linked ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND linked ${interface})
    endif()
    foreach(item IN LISTS linked)
      # $<LINK_ONLY:name> and the like name a library all the same.
      string(REGEX REPLACE "^\\$<[A-Z_]+:(.*)>$" "\\1" item "${item}")
      if(NOT item MATCHES "[$<>]")
        list(APPEND pending ${item})
      endif()
    endforeach()
  endwhile()
  set(${variable} ${found} PARENT_SCOPE)
endfunction()

# korvel_precompile_headers(<target> <headers...>): the headers, and the widget and Qt Test
# ones where the target links those libraries. Deferred to the end of the folder, so that
# the libraries a folder links after making the target count too.
function(korvel_precompile_headers target)
  cmake_language(EVAL CODE "cmake_language(DEFER CALL korvel_write_precompile_headers [[${target}]] ${ARGN})")
endfunction()

# A precompiled header takes 8-18 s to compile, and most targets precompile one of a few sets
# of headers with the same flags: each set is compiled once, by a host target of its own (an
# object library of one empty file that links nothing of ours, so that it compiles at the
# start of a build rather than after the target's own dependencies), and the targets reuse
# it. -DKORVEL_SHARED_PCH=OFF gives every target its own again.
#
# GCC reads a precompiled header only where every macro defined when it was made is defined
# alike, and no macro it names has been defined since (otherwise -Winvalid-pch warns and the
# headers are read again); clang 14 rejects only a macro defined otherwise than in the header
# and takes the rest unchecked. So a host links only what every target of its set links: Qt
# Core (and Gui and Widgets for the widget headers, GoogleTest for the test programs); the Qt
# Test headers read QT_GUI_LIB, QT_WIDGETS_LIB and QT_NETWORK_LIB, so the target's links to
# those are part of the host's key. A target keeps its own precompiled header when it has
# compile options other than warnings that the host lacks (the fuzzing instrumentation) or a
# definition that is not one of ours (KORVEL_, FERRIX_, TOUCH_ENGINE_), which a precompiled
# header might read.
option(KORVEL_SHARED_PCH "Let targets with the same precompiled headers and flags share one" ON)
# Qt Test defines QT_TESTCASE_SOURCEDIR and QT_TESTCASE_BUILDDIR as the folders of each target
# that links it, and its headers read them: no two folders' test programs could share a
# precompiled header. Only QFINDTESTDATA and QTEST_MAIN use them, and our GoogleTest programs
# use neither (their data paths come from definitions of their own), so they are undefined
# again. (A test program without the Qt Test headers precompiled spends some 2.3 s more on
# each file or batch that includes them.)
set(KORVEL_PCH_QT_TEST_OPTIONS -UQT_TESTCASE_SOURCEDIR -UQT_TESTCASE_BUILDDIR)

function(korvel_write_precompile_headers target)
  set(headers ${ARGN})
  set(key)
  if(KORVEL_TEST_PCH_HEADERS)
    list(FIND headers "${KORVEL_TEST_PCH_HEADERS}" test_index)
    if(NOT test_index EQUAL -1)
      list(APPEND key test)
    endif()
  endif()
  korvel_links(widgets ${target} Qt6::Widgets)
  if(widgets)
    list(APPEND headers ${KORVEL_WIDGETS_PCH_HEADERS})
    list(APPEND key widgets)
  endif()
  korvel_links(qt_test ${target} Qt6::Test)
  if(qt_test)
    list(APPEND headers ${KORVEL_QT_TEST_PCH_HEADERS})
    list(APPEND key qttest)
    foreach(module Gui Network)
      korvel_links(linked ${target} Qt6::${module})
      if(linked)
        string(TOLOWER ${module} name)
        list(APPEND key ${name})
      endif()
    endforeach()
  endif()
  # Headers of ours that nearly every batch of the target reads (KORVEL_PCH_PROJECT_HEADERS,
  # as "folder/header.h"), precompiled in the unity builds only, so that a build without
  # batches still shows a file that lacks an include. A header set of one target: no host.
  get_target_property(own ${target} KORVEL_PCH_PROJECT_HEADERS)
  if(own AND KORVEL_UNITY)
    list(APPEND headers ${own})
    target_precompile_headers(${target} PRIVATE ${headers})
    return()
  endif()
  if(NOT KORVEL_SHARED_PCH)
    target_precompile_headers(${target} PRIVATE ${headers})
    return()
  endif()
  if(qt_test)
    target_compile_options(${target} PRIVATE ${KORVEL_PCH_QT_TEST_OPTIONS})
  endif()
  if(NOT key)
    set(key core)
  endif()
  list(PREPEND key korvel_pch)
  list(JOIN key _ host)
  if(NOT TARGET ${host})
    korvel_add_pch_host(${host} "${key}" ${headers})
  endif()
  set_property(TARGET ${target} PROPERTY KORVEL_PCH_HOST ${host})
  set_property(TARGET ${target} PROPERTY KORVEL_PCH_LIST ${headers})
  set_property(GLOBAL APPEND PROPERTY KORVEL_PCH_USERS ${target})
  # Which target reuses its host is settled once the whole tree is read, since a folder may
  # give a target of another folder options of its own (the fuzzing instrumentation): the
  # call deferred from here runs after all that the tree defers, deferring itself once more.
  get_property(deferred GLOBAL PROPERTY KORVEL_PCH_DEFERRED)
  if(NOT deferred)
    set_property(GLOBAL PROPERTY KORVEL_PCH_DEFERRED ON)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL cmake_language DEFER DIRECTORY ${CMAKE_SOURCE_DIR}
                   CALL korvel_assign_precompile_headers)
  endif()
endfunction()

# korvel_add_pch_host(<host> <key> <headers...>): the object library that compiles the headers
# for the targets of its key. Made in the folder of the first of them, where the imported
# Qt targets it links are known.
function(korvel_add_pch_host host key)
  set(source ${CMAKE_BINARY_DIR}/korvel_pch/${host}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Compiles the precompiled header that ${host} shares.\n")
  add_library(${host} OBJECT ${source})
  set_target_properties(${host} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  set(links Qt6::Core)
  if("widgets" IN_LIST key)
    list(APPEND links Qt6::Gui Qt6::Widgets)
  endif()
  if("test" IN_LIST key)
    list(APPEND links GTest::gtest)
  endif()
  if("qttest" IN_LIST key)
    list(APPEND links Qt6::Test)
    target_compile_options(${host} PRIVATE ${KORVEL_PCH_QT_TEST_OPTIONS})
    if("gui" IN_LIST key)
      list(APPEND links Qt6::Gui)
    endif()
    if("network" IN_LIST key)
      list(APPEND links Qt6::Network)
    endif()
  endif()
  target_link_libraries(${host} PRIVATE ${links})
  target_precompile_headers(${host} PRIVATE ${ARGN})
endfunction()

# The compile options of a target but for warnings, which do not bear on a precompiled header.
function(korvel_pch_options variable target)
  get_target_property(options ${target} COMPILE_OPTIONS)
  if(NOT options)
    set(options)
  endif()
  list(FILTER options EXCLUDE REGEX "^-W")
  get_target_property(flags ${target} COMPILE_FLAGS)
  if(flags)
    list(APPEND options ${flags})
  endif()
  set(${variable} "${options}" PARENT_SCOPE)
endfunction()

function(korvel_assign_precompile_headers)
  get_property(users GLOBAL PROPERTY KORVEL_PCH_USERS)
  foreach(target IN LISTS users)
    get_target_property(host ${target} KORVEL_PCH_HOST)
    get_target_property(headers ${target} KORVEL_PCH_LIST)
    korvel_pch_options(host_options ${host})
    korvel_pch_options(options ${target})
    set(shared TRUE)
    if(NOT options STREQUAL host_options)
      set(shared FALSE)
    endif()
    get_target_property(definitions ${target} COMPILE_DEFINITIONS)
    foreach(definition IN LISTS definitions)
      if(definition AND NOT definition MATCHES "^(KORVEL|FERRIX|TOUCH_ENGINE)_")
        set(shared FALSE)
      endif()
    endforeach()
    if(shared)
      target_precompile_headers(${target} REUSE_FROM ${host})
    else()
      target_precompile_headers(${target} PRIVATE ${headers})
    endif()
  endforeach()
endfunction()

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
  korvel_unity_batches(${target})
  korvel_precompile_headers(${target} ${KORVEL_PCH_HEADERS})
endfunction()

# korvel_unity_batches(<target>): compiles the target's .cpp files in batches, once the
# folder's CMakeLists.txt has been read (so that files it marks SKIP_UNITY_BUILD_INCLUSION
# later stay out). Files CMake would keep out of a unity build stay out too: generated
# ones and those with compile settings of their own.
function(korvel_unity_batches target)
  if(KORVEL_UNITY)
    # A deferred call reads its arguments when it runs: the name goes in as text.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL korvel_write_unity_batches [[${target}]])")
  endif()
endfunction()

function(korvel_write_unity_batches target)
  get_target_property(sources ${target} SOURCES)
  set(batched)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    set(kept_out FALSE)
    foreach(property SKIP_UNITY_BUILD_INCLUSION GENERATED HEADER_FILE_ONLY COMPILE_OPTIONS COMPILE_DEFINITIONS
                     COMPILE_FLAGS INCLUDE_DIRECTORIES)
      get_source_file_property(value ${source} ${property})
      if(value)
        set(kept_out TRUE)
      endif()
    endforeach()
    if(NOT kept_out)
      list(APPEND batched ${source})
    endif()
  endforeach()
  list(LENGTH batched count)
  if(count EQUAL 0)
    return()
  endif()
  set(size ${KORVEL_UNITY_BATCH_SIZE})
  get_target_property(target_size ${target} KORVEL_UNITY_BATCH_SIZE)
  if(size LESS_EQUAL 0)
    set(size ${count})
  elseif(target_size AND target_size LESS size)
    set(size ${target_size})
  endif()

  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity)
  set(batches)
  set(text)
  set(index 0)
  foreach(source IN LISTS batched)
    get_filename_component(source ${source} ABSOLUTE)
    file(RELATIVE_PATH name ${CMAKE_SOURCE_DIR} ${source})
    string(APPEND text "#include \"${name}\"\n")
    math(EXPR index "${index} + 1")
    math(EXPR position "${index} % ${size}")
    if(position EQUAL 0 OR index EQUAL count)
      list(LENGTH batches number)
      set(batch ${folder}/unity_${number}.cpp)
      # Rewritten only when the text changes, so that a new configuration rebuilds nothing.
      file(CONFIGURE OUTPUT ${batch} CONTENT "${text}" @ONLY)
      list(APPEND batches ${batch})
      set(text)
    endif()
  endforeach()
  # Batches of an earlier, larger file list.
  file(GLOB written ${folder}/unity_*.cpp)
  list(REMOVE_ITEM written ${batches})
  if(written)
    file(REMOVE ${written})
  endif()

  set_source_files_properties(${batched} PROPERTIES HEADER_FILE_ONLY ON)
  set_source_files_properties(${batches} PROPERTIES COMPILE_OPTIONS "-iquote;${CMAKE_SOURCE_DIR}")
  target_sources(${target} PRIVATE ${batches})
endfunction()

# CTest runs a few neighbouring GoogleTest suites in each process (a test program's start-up
# costs more than most of its suites); -DKORVEL_CTEST_PER_TEST=ON gives every test its own
# process again (scripts/sanitize.sh does with KORVEL_SANITIZE_PER_TEST=1).
option(KORVEL_CTEST_PER_TEST "Register every GoogleTest test with CTest, not every suite" OFF)
# How many neighbouring suites one CTest test runs in its process (KorvelTestSuites.cmake says
# why more than one): 1 gives every suite its own process again.
set(KORVEL_CTEST_SUITES_PER_TEST 8 CACHE STRING "GoogleTest suites per CTest test (one process)")
set(KORVEL_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/KorvelTestSuites.cmake)

# korvel_add_test_executable(<target> SOURCES ... [LINK ...]): a GoogleTest executable with
# the shared test support (its main makes the run's own home, see scratch_user_settings.h),
# registered with CTest a few suites per process. Its precompiled header (the standard/Qt
# headers, GoogleTest, and the widget and Qt Test headers where it links those) serves above
# all the executables whose files compile one by one (lx_engine_preview_tests), and every
# batch of those that call korvel_unity_batches, which would otherwise each read those
# headers again.
function(korvel_add_test_executable target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LINK} korvel_test_support korvel_sanitizer_options GTest::gtest GTest::gmock)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  korvel_precompile_headers(${target} ${KORVEL_PCH_HEADERS} ${KORVEL_TEST_PCH_HEADERS})
  # Listing the tests starts the executable, which under a sanitizer can take longer than
  # CTest's default five seconds.
  if(KORVEL_CTEST_PER_TEST)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    return()
  endif()
  # Like gtest_discover_tests' PRE_TEST mode: the suites are listed when CTest runs, from
  # the executable as built, and listed again only when it or this script changes.
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake)
  set(ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(executable [==[$<TARGET_FILE:${target}>]==])
set(ctest_file [==[${ctest_file}]==])
set(script [==[${KORVEL_TEST_SUITES_SCRIPT}]==])
if(EXISTS \"\${executable}\")
  if(NOT EXISTS \"\${ctest_file}\" OR NOT \"\${ctest_file}\" IS_NEWER_THAN \"\${executable}\"
     OR NOT \"\${ctest_file}\" IS_NEWER_THAN \"\${script}\"
     OR NOT \"\${ctest_file}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")
    include(\"\${script}\")
    korvel_write_test_suites(EXECUTABLE \"\${executable}\" WORKING_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==]
      CTEST_FILE \"\${ctest_file}\" LABEL [==[${target}]==] TIMEOUT 120
      SUITES_PER_TEST ${KORVEL_CTEST_SUITES_PER_TEST}
      PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  endif()
  include(\"\${ctest_file}\")
else()
  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# korvel_add_tests(<library> [LINK ...]) makes <library>_tests from every .cpp in tests/,
# in unity batches like the library.
function(korvel_add_tests library)
  if(NOT KORVEL_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  set(target ${library}_tests)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h)
  korvel_add_test_executable(${target} SOURCES ${sources} LINK ${library} ${ARG_LINK})
  korvel_unity_batches(${target})
endfunction()
