#!/usr/bin/env bash
# Builds the libFuzzer targets under fuzz/ with clang and runs every one of
# them, side by side, for a bounded time: scripts/fuzz.sh [seconds per target,
# default 60]. Each starts from its seed corpus in fuzz/corpus/<target>/ and
# from what earlier runs found (kept in build/fuzz/corpus/<target>/). Prints
# the executions of every target and fails on any crash, sanitizer report,
# leak, timeout or broken check; the input that shows it is kept in
# build/fuzz/artifacts/ (replay it: build/fuzz/fuzz/fuzz_<target> <file>).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 [seconds per target]" >&2
    exit 2
fi

cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DREPOLL_FUZZ=ON -DREPOLL_TESTS=OFF -DREPOLL_WERROR=ON >/dev/null
cmake --build build/fuzz -j "$(nproc)" >/dev/null

artifacts=build/fuzz/artifacts
logs=build/fuzz/logs
mkdir -p "$artifacts" "$logs"
# What a run leaves in the temporary directory (the whole-run target's
# stations) goes with this directory, even after a crash.
scratch=$(mktemp -d "$([ -d /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/repoll-fuzz-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

targets=()
for binary in build/fuzz/fuzz/fuzz_*; do
    [ -x "$binary" ] && targets+=("$(basename "$binary" | sed 's/^fuzz_//')")
done
if [ ${#targets[@]} -eq 0 ]; then
    echo "no fuzz targets were built" >&2
    exit 1
fi

declare -A pids
for target in "${targets[@]}"; do
    corpus=build/fuzz/corpus/$target
    mkdir -p "$corpus" "$scratch/$target"
    options=(
        -max_total_time="$seconds"
        -timeout=10
        -rss_limit_mb=2048
        -print_final_stats=1
        -artifact_prefix="$PWD/$artifacts/$target-"
    )
    [ -f "fuzz/$target.dict" ] && options+=(-dict="fuzz/$target.dict")
    # New inputs go to the first directory; the seeds are only read.
    TMPDIR="$scratch/$target" "build/fuzz/fuzz/fuzz_$target" "${options[@]}" \
        "$corpus" "fuzz/corpus/$target" >"$logs/$target.log" 2>&1 &
    pids[$target]=$!
done

failed=()
total=0
printf '%-18s %10s %12s  %s\n' target seconds executions result
for target in "${targets[@]}"; do
    result=ok
    wait "${pids[$target]}" || result=FAILED
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$target.log" | tail -1)
    executions=${executions:-0}
    total=$((total + executions))
    printf '%-18s %10s %12s  %s\n' "$target" "$seconds" "$executions" "$result"
    echo "$(date -u +%Y-%m-%dT%H:%M:%SZ) $target $seconds s $executions executions $result" \
        >>build/fuzz/history.log
    [ "$result" = ok ] || failed+=("$target")
done
printf '%-18s %10s %12s\n' all "$((seconds * ${#targets[@]}))" "$total"

for target in "${failed[@]}"; do
    echo
    echo "=== fuzz_$target failed; the end of build/fuzz/logs/$target.log:"
    grep -v -E '^#[0-9]+' "$logs/$target.log" | tail -40
done
[ ${#failed[@]} -eq 0 ]
