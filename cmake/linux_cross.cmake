# The body of the toolchain files of the Linux cross builds (aarch64-linux-gnu,
# arm-linux-gnueabihf, i686-linux-gnu, s390x-linux-gnu): Debian's cross
# compiler of the triplet, with its C and C++ libraries in /usr/<triplet>,
# and what it builds run on this machine under qemu-user, whose loader and
# libraries come from that sysroot. Each toolchain file sets, then includes
# this:
#   CMAKE_SYSTEM_PROCESSOR
#   REPOLL_CROSS_TRIPLET        the compiler's prefix, the sysroot's name
#   REPOLL_CROSS_LOADER         the program loader, in the sysroot's lib/
#   REPOLL_CROSS_QEMU           qemu-user's program for the processor
#   REPOLL_DEBIAN_ARCHITECTURE  the architecture of the Debian package
#   REPOLL_TARGET_BYTE_SCAN     the widest byte scan the baseline takes
#                               (scalar, vector), which a unit test checks
#   REPOLL_VECTOR_SCAN_FLAGS    compiler options that give a processor of the
#                               family its vector registers where Debian's
#                               baseline has none (the scan tests are built
#                               once more with them); empty where it has
set(CMAKE_SYSTEM_NAME Linux)

set(REPOLL_CROSS_SYSROOT /usr/${REPOLL_CROSS_TRIPLET})
# GoogleTest's sources ask for a C compiler as well.
set(CMAKE_C_COMPILER ${REPOLL_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${REPOLL_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${REPOLL_CROSS_TRIPLET})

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
set(CMAKE_CROSSCOMPILING_EMULATOR ${REPOLL_CROSS_QEMU}
  ${REPOLL_CROSS_SYSROOT}/lib/${REPOLL_CROSS_LOADER} --library-path ${REPOLL_CROSS_SYSROOT}/lib)
