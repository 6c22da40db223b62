# Builds repoll for 64-bit ARM Linux with Debian's cross compiler
# (g++-aarch64-linux-gnu); what it builds runs on this machine under qemu-user,
# whose loader and libraries come from the cross compiler's sysroot.
#   cmake -S . -B build/aarch64-linux-gnu -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(REPOLL_CROSS_SYSROOT /usr/aarch64-linux-gnu)
# GoogleTest's sources ask for a C compiler as well.
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Libraries and headers only from the sysroot, programs from this machine.
set(CMAKE_FIND_ROOT_PATH ${REPOLL_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CTest starts the test programs through this: qemu runs the sysroot's loader,
# which loads the program and its libraries from the sysroot. Not qemu's -L
# SYSROOT, which shows the program the sysroot in place of "/" and of every
# path found in it, so that a drive mapped to "/" lists the wrong directory.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 ${REPOLL_CROSS_SYSROOT}/lib/ld-linux-aarch64.so.1
  --library-path ${REPOLL_CROSS_SYSROOT}/lib)
