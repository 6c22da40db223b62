# Cross-builds repoll for 64-bit Windows with Debian's mingw-w64 (its
# posix-threads compiler, g++-mingw-w64-x86-64-posix), and runs what it built
# under wine:
#   cmake -S . -B build/windows --toolchain cmake/x86_64-w64-mingw32.cmake
# The runtime is linked in statically, so that repoll.exe needs nothing but
# what every Windows has.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(REPOLL_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${REPOLL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${REPOLL_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${REPOLL_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${REPOLL_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# What was built runs under wine (Debian's wine64 package has its loader in
# /usr/lib/wine), in one wine prefix of the build directory's own, made once
# when the build is configured (tests/wine/CMakeLists.txt). Wine's own notes
# are kept off, and no Windows runtime of its is installed.
find_program(REPOLL_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(REPOLL_WINE)
  set(REPOLL_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${REPOLL_WINEPREFIX} WINEDEBUG=-all
    WINEDLLOVERRIDES=mscoree,mshtml= ${REPOLL_WINE})
endif()
