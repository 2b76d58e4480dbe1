# Compiles through ccache when it is installed. Its settings travel with the build folder
# rather than with the shell that runs the build, so that test.sh, a plain cmake --build
# and an IDE all compile alike: paths under this clone's root are hashed relative to it
# and the build folder's own path is left out, which (with the unity batches of
# KorvelTargets.cmake naming files from the root) lets ccache serve one clone from another
# clone's build while each build folder compiles only its own clone's sources.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER
    ${CMAKE_COMMAND} -E env
    CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
    CCACHE_NOHASHDIR=true
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    ${CCACHE_PROGRAM})
endif()
