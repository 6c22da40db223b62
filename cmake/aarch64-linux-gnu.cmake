# Builds repoll for 64-bit ARM Linux (Debian's arm64: a Raspberry Pi 3, 4 or 5
# on a 64-bit system, other arm64 boards) with Debian's cross compiler
# (g++-aarch64-linux-gnu); what it builds runs on this machine under qemu-user.
#   cmake -S . -B build/aarch64-linux-gnu -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
# Every arm64 processor has NEON, which the scan's vectors compile to.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(REPOLL_CROSS_TRIPLET aarch64-linux-gnu)
set(REPOLL_CROSS_LOADER ld-linux-aarch64.so.1)
set(REPOLL_CROSS_QEMU qemu-aarch64)
set(REPOLL_DEBIAN_ARCHITECTURE arm64)
set(REPOLL_TARGET_BYTE_SCAN vector)
set(REPOLL_VECTOR_SCAN_FLAGS "")
include(${CMAKE_CURRENT_LIST_DIR}/linux_cross.cmake)
