#!/usr/bin/env bash
# Times repoll's scan of a mailer log that has grown for years against GNU
# grep reading the same file, on a warm page cache.
#
# It writes two logs of BYTES bytes (default 1 GiB) with bench/make_log.cpp:
#   tail: the usual run, the current minute's entries only in the last few
#         kilobytes, one broken session among them;
#   top:  the start item first, so that every item of the file is examined.
# Each log gets a station of its own (DURAZA.cfg, outbound directory, the
# log as C:\LOG\CALLS.LOG) and the clock stands at 14:07:33 on 5 March, so the
# search patterns are "? 05 Mar 14:07" and "? 05 Mar 14:06". After one
# warm-up of each, repoll and grep run in turn RUNS times (default 7); the
# medians, their ratio, the throughput of each and repoll's peak resident
# memory are printed. The stations are reset before every run of repoll.
#
# Usage: bench/run.sh [BYTES]    (RUNS=N and BENCH_DIR=DIR in the environment)
# Needs: bash 4 or later, g++, cmake, GNU grep, libfaketime, GNU time
# (/usr/bin/time), and about twice BYTES of room in BENCH_DIR (default
# /tmp/repoll-bench), which is kept for the next run.
set -euo pipefail
cd "$(dirname "$0")/.."

readonly bytes=${1:-1073741824}
readonly runs=${RUNS:-7}
readonly work=${BENCH_DIR:-/tmp/repoll-bench}
readonly clock="2026-03-05 14:07:33.005"
readonly current='? 05 Mar 14:07' previous='? 05 Mar 14:06'

fail() {
    echo "bench: $*" >&2
    exit 1
}

faketime=""
for candidate in /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1 \
    /usr/local/lib/faketime/libfaketime.so.1; do
    [ -e "$candidate" ] && faketime=$candidate && break
done
[ -n "$faketime" ] || fail "libfaketime.so.1 not found (Debian: apt-get install libfaketime)"
[ -x /usr/bin/time ] || fail "/usr/bin/time not found (Debian: apt-get install time)"

echo "building repoll and the log generator..."
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DREPOLL_TESTS=OFF >/dev/null
cmake --build build/bench -j "$(nproc)" --target repoll >/dev/null
readonly repoll=$PWD/build/bench/repoll
mkdir -p "$work"
g++ -O2 -std=c++20 -o "$work/make_log" bench/make_log.cpp

# A station around a log of the given kind, made once and kept.
make_station() {
    local kind=$1 station=$work/$1
    mkdir -p "$station/MAILER" "$station/OUTBOUND" "$station/LOG"
    printf 'outbound C:\\OUTBOUND\\\r\nlogfile C:\\MAILER\\MAILER.LOG\r\n' \
        >"$station/MAILER/DURAZA.cfg"
    local log=$station/LOG/CALLS.LOG
    # A log is written again when its size or the generator has changed.
    local made_by
    made_by="$bytes $(cksum <bench/make_log.cpp)"
    if [ ! -f "$log" ] || [ "$(cat "$station/made_by" 2>/dev/null)" != "$made_by" ]; then
        echo "writing the $kind log ($bytes bytes)..."
        "$work/make_log" "$log" "$bytes" "$kind" >/dev/null
        echo "$made_by" >"$station/made_by"
    fi
}

reset_station() {
    rm -f "$1"/OUTBOUND/* "$1/MAILER/MAILER.LOG" "$1/MAILER/KVTSCAN.ALL"
}

run_repoll() {
    env -i REPOLL_DRIVES="C=$1" KVT='C:\MAILER' LD_PRELOAD="$faketime" FAKETIME="$clock" \
        "$repoll" 'C:\LOG\CALLS.LOG'
}

# Seconds that the command took, to the microsecond. Its output goes to a
# file: GNU grep stops at the first match when it writes to /dev/null.
seconds_of() {
    local start=$EPOCHREALTIME
    "$@" >"$work/output" || true
    local end=$EPOCHREALTIME
    echo "$start $end" | awk '{ printf "%.6f\n", $2 - $1 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Times repoll on the station and the grep command in turn; prints the two
# medians.
time_alternately() {
    local station=$1
    shift
    local repoll_times=() grep_times=()
    reset_station "$station"
    run_repoll "$station" >"$work/output"
    "$@" >"$work/output" || true
    for ((i = 0; i < runs; i++)); do
        reset_station "$station"
        repoll_times+=("$(seconds_of run_repoll "$station")")
        grep_times+=("$(seconds_of "$@")")
    done
    printf '%s\n' "${repoll_times[@]}" | median
    printf '%s\n' "${grep_times[@]}" | median
}

peak_rss_kib() {
    reset_station "$1"
    /usr/bin/time -f '%M' -o "$work/rss" env -i REPOLL_DRIVES="C=$1" KVT='C:\MAILER' \
        LD_PRELOAD="$faketime" FAKETIME="$clock" "$repoll" 'C:\LOG\CALLS.LOG' >"$work/output"
    cat "$work/rss"
}

report() {
    local title=$1 repoll_s=$2 grep_s=$3 grep_name=$4 rss_kib=$5 log_bytes=$6
    echo
    echo "$title"
    awk -v r="$repoll_s" -v g="$grep_s" -v n="$grep_name" -v k="$rss_kib" -v b="$log_bytes" 'BEGIN {
        printf "  %-50s %9s %9s\n", "", "median s", "MB/s"
        printf "  %-50s %9.3f %9.0f\n", "repoll", r, b / r / 1e6
        printf "  %-50s %9.3f %9.0f\n", n, g, b / g / 1e6
        printf "  %-50s %9.2f\n", "ratio repoll/grep", r / g
        printf "  %-50s %9.1f MiB\n", "repoll peak resident memory", k / 1024
    }'
}

make_station tail
make_station top
readonly tail_log=$work/tail/LOG/CALLS.LOG top_log=$work/top/LOG/CALLS.LOG
log_bytes=$(stat -c %s "$tail_log")
top_bytes=$(stat -c %s "$top_log")
cat "$tail_log" "$top_log" >/dev/null

echo
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cpus"
echo "repoll: $repoll; $runs runs of each after a warm-up, alternating; MB = 10^6 bytes"

grep_patterns=(env LC_ALL=C grep -F -m1 -e "$current" -e "$previous" "$tail_log")
mapfile -t medians < <(time_alternately "$work/tail" "${grep_patterns[@]}")
rss=$(peak_rss_kib "$work/tail")
report "log with the current minute in its last kilobytes ($log_bytes bytes):" \
    "${medians[0]}" "${medians[1]}" "grep -F -m1 -e PATTERN1 -e PATTERN2" "$rss" "$log_bytes"
echo "  results: $(wc -l <"$work/tail/MAILER/MAILER.LOG") poll line(s) in the mailer log," \
    "flow files: $(cd "$work/tail/OUTBOUND" && echo *)," \
    "request: $(tr -d '\r\n' <"$work/tail/OUTBOUND/00F1000C.REQ")"

# With the start item first, grep -m1 stops at the first line; the grep that
# reads the whole file for what the examining looks for is the fair match.
grep_triggers=(env LC_ALL=C grep -F -c -e "Carrier lost" -e "Error receiving" "$top_log")
mapfile -t medians < <(time_alternately "$work/top" "${grep_triggers[@]}")
rss=$(peak_rss_kib "$work/top")
report "log with the start item first, every item examined ($top_bytes bytes):" \
    "${medians[0]}" "${medians[1]}" "grep -F -c -e 'Carrier lost' -e 'Error receiving'" "$rss" "$top_bytes"
echo "  results: $(wc -l <"$work/top/MAILER/MAILER.LOG") poll line(s) in the mailer log for" \
    "$(LC_ALL=C grep -c -F 'Carrier lost' "$top_log") lines with \"Carrier lost\"," \
    "$(find "$work/top/OUTBOUND" -name '*.REQ' | wc -l) request files"
m1=$(seconds_of env LC_ALL=C grep -F -m1 -e "$current" -e "$previous" "$top_log")
echo "  (grep -F -m1 -e PATTERN1 -e PATTERN2 stops at this log's first line: $(printf '%.3f' "$m1") s)"
