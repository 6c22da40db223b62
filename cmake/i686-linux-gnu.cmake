# Builds repoll for 32-bit x86 Linux (Debian's i386: a Pentium Pro and later)
# with Debian's cross compiler (g++-i686-linux-gnu); what it builds runs on
# this machine under qemu-user.
#   cmake -S . -B build/i686-linux-gnu -DCMAKE_TOOLCHAIN_FILE=cmake/i686-linux-gnu.cmake
# Debian's i386 baseline has no SSE2, so the scan walks byte by byte; built
# with -msse2 (CMAKE_CXX_FLAGS) for a processor that has it, the scan's
# vectors compile to SSE2.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(REPOLL_CROSS_TRIPLET i686-linux-gnu)
set(REPOLL_CROSS_LOADER ld-linux.so.2)
set(REPOLL_CROSS_QEMU qemu-i386)
set(REPOLL_DEBIAN_ARCHITECTURE i386)
set(REPOLL_TARGET_BYTE_SCAN scalar)
set(REPOLL_VECTOR_SCAN_FLAGS -msse2)
include(${CMAKE_CURRENT_LIST_DIR}/linux_cross.cmake)
