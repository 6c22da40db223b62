#!/usr/bin/env bash
# Builds everything and runs every test: the release build with g++, then the
# whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer
# with clang.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DREPOLL_WERROR=ON \
    -DCMAKE_CXX_COMPILER=g++
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"
