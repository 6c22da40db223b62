#!/usr/bin/env bash
# Configuring with the tests on, on a machine that lacks one of the packages
# they need, stops with one line that names the Debian package and the
# install script; configuring with -DREPOLL_TESTS=OFF needs none of them.
#   configure_test.sh CMAKE SOURCE_DIR
set -euo pipefail
cmake=$1
source_dir=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Configures afresh: environment entries, "--", then CMake's arguments; the
# output in $scratch/out.
configure() {
    local entries=()
    while [ "$1" != -- ]; do
        entries+=("$1")
        shift
    done
    shift
    rm -rf "$scratch/build"
    env "${entries[@]}" "$cmake" -S "$source_dir" -B "$scratch/build" --no-warn-unused-cli "$@" \
        >"$scratch/out" 2>&1
}

expect_stop_naming() {
    local package=$1
    shift
    if configure "$@"; then
        cat "$scratch/out"
        echo "FAIL: configured without $package"
        exit 1
    fi
    local line="The tests need the Debian package $package: install it with scripts/install-deps.sh, or configure with -DREPOLL_TESTS=OFF to build the program alone."
    if [ "$(sed 's/^ *//' "$scratch/out" | grep -cxF -- "$line")" != 1 ]; then
        cat "$scratch/out"
        echo "FAIL: no line naming $package"
        exit 1
    fi
    if grep -q "Could NOT find" "$scratch/out"; then
        cat "$scratch/out"
        echo "FAIL: CMake's own account of the missing $package"
        exit 1
    fi
}

expect_stop_naming libgtest-dev -- -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
expect_stop_naming pkg-config -- -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON
expect_stop_naming libvterm-dev PKG_CONFIG_LIBDIR=/nonexistent --

if ! configure PKG_CONFIG_LIBDIR=/nonexistent -- -DREPOLL_TESTS=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON; then
    cat "$scratch/out"
    echo "FAIL: -DREPOLL_TESTS=OFF still needs a test package"
    exit 1
fi
