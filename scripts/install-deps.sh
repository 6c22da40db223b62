#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build and the tests need and
# this machine lacks. Nothing is downloaded at build time.
#   scripts/install-deps.sh         everything the tests need
#   scripts/install-deps.sh build   only what building the program needs
set -euo pipefail

build_packages=(g++ cmake make)

packages=(
    "${build_packages[@]}" clang pkg-config
    clang-format clang-tidy # the test command checks the formatting and runs the checks
    libgtest-dev            # unit and end-to-end tests
    libvterm-dev            # the end-to-end tests read the terminal through it
    libfaketime             # the end-to-end tests fix the clock with it
    libclang-rt-14-dev      # sanitizer and libFuzzer runtimes for clang
    groff-base man-db       # the man page is checked for warnings
    binkd                   # a real mailer acts on the files repoll writes
    crashmail zip unzip     # a real tosser packs mail into the same outbound
    dosbox                  # the loop around a DOS mailer runs in a real emulator
    binutils-x86-64-linux-gnu # assembles the DOS program that stamps its log
    util-linux              # setpriv, to run as an unprivileged user
    dpkg-dev file           # cpack -G DEB reads the binary's library dependencies
    lintian                 # the package test runs Debian's checks on the package
    # The Linux cross builds (arm64, armhf, i386 and the big-endian s390x):
    # each cross compiler with its C and C++ libraries, the emulator their
    # unit tests, the example station and their packages run under, and the
    # sources of GoogleTest, which each compiles for its target.
    g++-aarch64-linux-gnu g++-arm-linux-gnueabihf g++-i686-linux-gnu g++-s390x-linux-gnu
    qemu-user googletest
    # The Windows build: cross-built with mingw-w64, GoogleTest built from
    # its sources, the tests run under wine.
    g++-mingw-w64-x86-64-posix wine64
)

[ "${1:-}" = build ] && packages=("${build_packages[@]}")

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
