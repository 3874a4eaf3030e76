# Browser build: Debian's emscripten (emcc / em++ on its clang and libc++), against a prefix of
# SQLite, FreeType, pugixml, GoogleTest and the header-only libraries built for WebAssembly
# (scripts/web.sh makes one). The test programs run under node.
#
#   QUORLA_WEB_PREFIX   the prefix folder (cache variable or environment variable)
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

if(NOT QUORLA_WEB_PREFIX AND DEFINED ENV{QUORLA_WEB_PREFIX})
  set(QUORLA_WEB_PREFIX "$ENV{QUORLA_WEB_PREFIX}")
endif()
if(NOT EXISTS "${QUORLA_WEB_PREFIX}/lib/libsqlite3.a")
  message(FATAL_ERROR "no WebAssembly libraries at QUORLA_WEB_PREFIX='${QUORLA_WEB_PREFIX}' (scripts/web.sh makes them)")
endif()
set(QUORLA_WEB_PREFIX "${QUORLA_WEB_PREFIX}" CACHE PATH "Prefix of the libraries built for WebAssembly")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUORLA_WEB_PREFIX)

# Libraries, headers and CMake packages from the emscripten sysroot and the prefix only.
list(APPEND CMAKE_FIND_ROOT_PATH "${QUORLA_WEB_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${QUORLA_WEB_PREFIX}")

# pkg-config: only the prefix's .pc files.
set(ENV{PKG_CONFIG_LIBDIR} "${QUORLA_WEB_PREFIX}/lib/pkgconfig:${QUORLA_WEB_PREFIX}/share/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})
unset(ENV{PKG_CONFIG_SYSROOT_DIR})

# The toolchain's JavaScript tools find their modules in Debian's node folder (also when the build is
# run by hand, hence the launchers); node 20 runs the test programs only without its own fetch (the
# generated loader would take it for a browser's).
set(ENV{NODE_PATH} /usr/share/nodejs)
set(quorla_node_env env NODE_PATH=/usr/share/nodejs)
set(CMAKE_C_COMPILER_LAUNCHER ${quorla_node_env})
set(CMAKE_CXX_COMPILER_LAUNCHER ${quorla_node_env})
set(CMAKE_C_LINKER_LAUNCHER ${quorla_node_env})
set(CMAKE_CXX_LINKER_LAUNCHER ${quorla_node_env})
find_program(QUORLA_NODE node NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${QUORLA_NODE};--no-experimental-fetch" CACHE STRING "Runs the test programs" FORCE)
