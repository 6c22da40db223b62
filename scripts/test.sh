#!/usr/bin/env bash
# Checks the layers and the formatting of the source and runs the checks of
# .clang-tidy over it, builds everything and runs every test: the release
# build with g++, the Linux cross builds (arm64, armhf, i386, s390x) with
# their unit tests, the example station and their packages under qemu, the
# Windows build with its tests and its ZIP under wine, then the whole
# suite once more under AddressSanitizer and UndefinedBehaviorSanitizer with
# clang, then every fuzz target for a short while.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

# The includes under src/ point only down the layers of ARCHITECTURE.md.
scripts/check-layers.sh

# Every C++ file is formatted as .clang-format says.
find src tests fuzz bench cmake \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format --dry-run --Werror

jobs=$(nproc)

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DREPOLL_WERROR=ON \
    -DCMAKE_CXX_COMPILER=g++

# The checks of .clang-tidy over src/ with the release build's compile
# commands, a few files at a time side by side, where clang-tidy is installed;
# the Windows build's own units below, with its commands.
if command -v clang-tidy >/dev/null; then
    find src -name '*.cpp' ! -name '*_win32.cpp' -print0 |
        xargs -0 -P "$jobs" -n 2 clang-tidy -p build/release --quiet 2>&1 |
        { grep -v -E '^[0-9]+ warnings? generated\.$' || true; }
fi

cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"

# A cross build, where its compiler and emulator are installed: the program
# and its unit tests built once for another machine with the toolchain file
# cmake/<target>.cmake, the unit tests run under the emulator, and the example
# station run by it beside the release build's repoll. The end-to-end tests
# and the rest take this machine's own libraries and programs along and run
# in the native builds only. Each build's Debian package, unpacked, runs the
# README's first example under the emulator.
cross_build() {
    local target=$1 compiler=$2 emulator=$3
    if ! command -v "$compiler" >/dev/null || ! command -v "$emulator" >/dev/null; then
        echo "no $compiler or no $emulator: the $target build is left out"
        return
    fi
    cmake -S . -B "build/$target" -DCMAKE_TOOLCHAIN_FILE="cmake/$target.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DREPOLL_WERROR=ON \
        -DREPOLL_NATIVE_REPOLL="$PWD/build/release/repoll"
    cmake --build "build/$target" -j "$jobs"
    ctest --test-dir "build/$target" --output-on-failure -j "$jobs"
}
cross_build aarch64-linux-gnu aarch64-linux-gnu-g++ qemu-aarch64
cross_build arm-linux-gnueabihf arm-linux-gnueabihf-g++ qemu-arm
cross_build i686-linux-gnu i686-linux-gnu-g++ qemu-i386
cross_build s390x-linux-gnu s390x-linux-gnu-g++ qemu-s390x

# The Windows build, where mingw-w64 and wine are installed: repoll.exe and
# its ZIP, the unit tests and the example station (beside the release
# build's repoll) under wine, and what the ZIP holds.
if command -v x86_64-w64-mingw32-g++-posix >/dev/null && [ -x /usr/lib/wine/wine64 ]; then
    cmake -S . -B build/windows --toolchain cmake/x86_64-w64-mingw32.cmake \
        -DCMAKE_BUILD_TYPE=Release -DREPOLL_WERROR=ON -DREPOLL_LINUX_BINARY="$PWD/build/release/repoll"
    # clang reads the mingw-w64 headers and its C++ library's, with the
    # intrinsics of its own rather than g++'s.
    if command -v clang-tidy >/dev/null; then
        tidy_includes=()
        for dir in $(echo | x86_64-w64-mingw32-g++-posix -xc++ -E -v - 2>&1 |
            sed -n '/#include <...> search starts here/,/End of search list/p' | grep '/c++'); do
            tidy_includes+=("--extra-arg=-isystem$dir")
        done
        find src -name '*_win32.cpp' -print0 |
            xargs -0 -P "$jobs" -n 1 clang-tidy -p build/windows --quiet "${tidy_includes[@]}" \
                --extra-arg=-isystem/usr/x86_64-w64-mingw32/include 2>&1 |
            { grep -v -E '^[0-9]+ warnings? generated\.$' || true; }
    fi
    cmake --build build/windows -j "$jobs"
    # The ZIP is made by its test.
    ctest --test-dir build/windows --output-on-failure -j "$jobs"
fi

# Any sanitizer report fails the run: in the test binaries through these
# settings, in the repoll they start through the settings built into it
# (cmake/sanitizer_options.cpp), which end it with a code other than 0.
cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DREPOLL_WERROR=ON \
    -DREPOLL_SANITIZE=ON -DCMAKE_CXX_COMPILER=clang++
cmake --build build/sanitize -j "$jobs"
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:print_stacktrace=1 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

scripts/fuzz.sh 20
