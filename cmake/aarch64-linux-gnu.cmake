# Cross build for 64-bit ARM Linux: Debian's aarch64-linux-gnu GCC against a sysroot of Debian arm64
# packages (scripts/cross-arm64.sh makes one). Target programs that the build or CTest runs (test
# discovery, the tests) go through qemu-aarch64-static with the sysroot as its library prefix.
#
#   QUORLA_ARM64_SYSROOT   the sysroot folder (cache variable or environment variable);
#                          default: build-arm64/sysroot/root in this source tree
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

if(NOT QUORLA_ARM64_SYSROOT)
  if(DEFINED ENV{QUORLA_ARM64_SYSROOT})
    set(QUORLA_ARM64_SYSROOT "$ENV{QUORLA_ARM64_SYSROOT}")
  else()
    get_filename_component(QUORLA_ARM64_SYSROOT "${CMAKE_CURRENT_LIST_DIR}/../build-arm64/sysroot/root" ABSOLUTE)
  endif()
endif()
if(NOT IS_DIRECTORY "${QUORLA_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu")
  message(FATAL_ERROR "no arm64 sysroot at ${QUORLA_ARM64_SYSROOT} (scripts/cross-arm64.sh makes one)")
endif()
set(QUORLA_ARM64_SYSROOT "${QUORLA_ARM64_SYSROOT}" CACHE PATH "Sysroot of the arm64 cross build")
# try_compile projects read this file again: hand them the same sysroot.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUORLA_ARM64_SYSROOT)

# Headers and libraries from the sysroot only; programs (pkg-config, the emulator) from the host.
set(CMAKE_SYSROOT "${QUORLA_ARM64_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH "${QUORLA_ARM64_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config: only the sysroot's .pc files, with their paths inside the sysroot.
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${QUORLA_ARM64_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR} "${QUORLA_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${QUORLA_ARM64_SYSROOT}/usr/lib/pkgconfig:${QUORLA_ARM64_SYSROOT}/usr/share/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})

find_program(QUORLA_QEMU_AARCH64 qemu-aarch64-static NO_CMAKE_FIND_ROOT_PATH)
if(NOT QUORLA_QEMU_AARCH64)
  message(FATAL_ERROR "qemu-aarch64-static not found (Debian package qemu-user-static)")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR "${QUORLA_QEMU_AARCH64};-L;${QUORLA_ARM64_SYSROOT}")
