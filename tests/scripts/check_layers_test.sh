#!/usr/bin/env bash
# scripts/check-layers.sh passes on the project as it is, and fails on a copy
# of it with an include planted that points up, and on one that points across,
# naming the file and the line of each, and on one with a host's unit outside
# the platform layer, naming the file.
set -euo pipefail
project=$1
check=$project/scripts/check-layers.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

"$check" "$project"

fresh_copy() {
    rm -rf "$scratch/copy"
    mkdir "$scratch/copy"
    cp -r "$project/ARCHITECTURE.md" "$project/src" "$scratch/copy/"
}

# A copy whose includes break the layers in the ways the check must see.
planted() {
    fresh_copy
    sed -i "$2a #include \"$3\"" "$scratch/copy/$1"
}

# The check refuses the copy, saying just this.
expect_said() {
    local what=$1 said=$2
    if output=$("$check" "$scratch/copy" 2>&1); then
        echo "not refused: $what"
        exit 1
    fi
    if [ "$output" != "$said" ]; then
        echo "for $what, the check said:"
        echo "$output"
        exit 1
    fi
}

expect_refused() {
    local file=$1 line=$2 header=$3 words=$4
    planted "$file" "$((line - 1))" "$header"
    expect_said "$file including $header" "$file:$line: includes $header, which $words"
}

expect_refused src/prims/text.cpp 3 run/run_program.h "points up (layer 3 includes layer 7)"
expect_refused src/platform/clock_posix.cpp 2 prims/text.h "points up (layer 2 includes layer 3)"
expect_refused src/logscan/log_scan.cpp 2 outbound/poll.h \
    "points across (logscan and outbound are both layer 6)"
expect_refused src/channels/input.cpp 2 shared/run_context.h "points up (layer 4 includes layer 5)"
expect_refused src/bytes/ascii.cpp 2 errors/run_error.h "points up (layer 0 includes layer 1)"
expect_refused src/shared/stamp.cpp 2 nowhere/at_all.h "is in no layer of ARCHITECTURE.md"

# A copy with a file named for a host's side planted outside src/platform/.
expect_host_unit_refused() {
    local file=$1
    fresh_copy
    printf '// planted\n' >"$scratch/copy/$file"
    expect_said "$file" "$file: is named for a host's side, which only src/platform/ has"
}

expect_host_unit_refused src/channels/x_win32.cpp
expect_host_unit_refused src/outbound/x_posix.cpp
expect_host_unit_refused src/shared/x_win32.h
