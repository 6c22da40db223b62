#!/usr/bin/env bash
# Builds repoll and runs it on the bundled example station.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DREPOLL_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target repoll >/dev/null
env -i KVT=/nonexistent build/release/repoll
