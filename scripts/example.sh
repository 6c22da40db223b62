#!/usr/bin/env bash
# Builds repoll and runs it on the bundled example station (in build/example-station).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build
cmake -S . -B build/example -DCMAKE_BUILD_TYPE=RelWithDebInfo -DREPOLL_TESTS=OFF >/dev/null
cmake --build build/example -j "$(nproc)" --target repoll >/dev/null
exec scripts/run-example.sh build/example/repoll build/example-station
