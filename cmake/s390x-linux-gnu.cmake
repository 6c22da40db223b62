# Builds repoll for 64-bit IBM Z Linux (Debian's s390x), a big-endian machine,
# with Debian's cross compiler (g++-s390x-linux-gnu); what it builds runs on
# this machine under qemu-user. It stands for every machine whose bytes are
# in the other order: the tests show that the scans and the numbers do not
# depend on it.
#   cmake -S . -B build/s390x-linux-gnu -DCMAKE_TOOLCHAIN_FILE=cmake/s390x-linux-gnu.cmake
# Debian's s390x baseline (z196) has no vector facility, so the scan walks
# byte by byte; built with -march=z13 (CMAKE_CXX_FLAGS) or later, the scan's
# vectors compile to the vector facility.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(REPOLL_CROSS_TRIPLET s390x-linux-gnu)
set(REPOLL_CROSS_LOADER ld64.so.1)
set(REPOLL_CROSS_QEMU qemu-s390x)
set(REPOLL_DEBIAN_ARCHITECTURE s390x)
set(REPOLL_TARGET_BYTE_SCAN scalar)
set(REPOLL_VECTOR_SCAN_FLAGS -march=z13)
include(${CMAKE_CURRENT_LIST_DIR}/linux_cross.cmake)
