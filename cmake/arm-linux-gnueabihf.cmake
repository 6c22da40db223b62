# Builds repoll for 32-bit ARM Linux with hardware floating point (Debian's
# armhf: ARMv7 and later, a Raspberry Pi 2, 3, 4 or Zero 2 W on a 32-bit
# system) with Debian's cross compiler (g++-arm-linux-gnueabihf); what it
# builds runs on this machine under qemu-user.
#   cmake -S . -B build/arm-linux-gnueabihf -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake
# Debian's armhf baseline has no NEON, so the scan walks byte by byte; built
# with -mfpu=neon (CMAKE_CXX_FLAGS) for a processor that has it, the scan's
# vectors compile to NEON.
set(CMAKE_SYSTEM_PROCESSOR arm)
# g++ notes where the passing of a parameter changed in GCC 7.1, which
# matters only to code built with an older one; there is none.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
set(REPOLL_CROSS_TRIPLET arm-linux-gnueabihf)
set(REPOLL_CROSS_LOADER ld-linux-armhf.so.3)
set(REPOLL_CROSS_QEMU qemu-arm)
set(REPOLL_DEBIAN_ARCHITECTURE armhf)
set(REPOLL_TARGET_BYTE_SCAN scalar)
set(REPOLL_VECTOR_SCAN_FLAGS -mfpu=neon)
include(${CMAKE_CURRENT_LIST_DIR}/linux_cross.cmake)
