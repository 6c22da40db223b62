#!/usr/bin/env bash
# Times repoll's scan of a mailer log that has grown for years against GNU
# grep reading the same file, on a warm page cache, both on one processor.
#
# It writes three logs of BYTES bytes (default 1 GiB) with bench/make_log.cpp:
#   tail:  the usual run, the current minute's entries only in the last few
#          kilobytes, one broken session among them;
#   grown: a year of entries, last year's broken session of the same minute
#          ("? 05 Mar 14:07:20 ...") in its first megabyte, the current
#          minute's entries at its end: the scan passes over last year's;
#   top:   the start item first and every entry after it of the same date,
#          so that every item of the file is examined.
# Each log gets a station of its own (DURAZA.cfg, outbound directory, the
# log as C:\LOG\CALLS.LOG) and the clock stands at 14:07:33 on 5 March, so the
# search patterns are "? 05 Mar 14:07" and "? 05 Mar 14:06". Every command
# runs on the one processor BENCH_CPU (default the last), through taskset and
# bench/timed_run.cpp, which takes its wall, user and system time and its
# peak resident memory. After one warm-up of each, two commands run in turn
# RUNS times (default 7): repoll and grep on the usual and the top log,
# repoll on the grown log and on the usual one. The medians of the wall time
# and of the user plus system time are printed, with their ratios, the
# throughput and repoll's peak resident memory; then the time of the fast
# skip with each of its byte scans (bench/scan_tiers.cpp) on the usual and
# the top log. It says whether the bars are met: on the usual log repoll's
# wall time at most 1.2 times that of grep -F -m1 with the two patterns and
# its user plus system time at most 1.5 times grep's; on the grown log at
# most 1.2 times its wall time on the usual log; its peak resident memory
# under 8 MiB on each. The stations are reset before every run of repoll.
#
# Usage: bench/run.sh [BYTES]    (RUNS=N, BENCH_DIR=DIR, BENCH_CPU=N in the environment)
# Needs: bash 4 or later, g++, cmake, GNU grep, libfaketime, taskset, and
# about three times BYTES of room in BENCH_DIR (default /tmp/repoll-bench),
# which is kept for the next run.
set -euo pipefail
cd "$(dirname "$0")/.."

readonly bytes=${1:-1073741824}
readonly runs=${RUNS:-7}
readonly work=${BENCH_DIR:-/tmp/repoll-bench}
readonly cpu=${BENCH_CPU:-$(($(nproc) - 1))}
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
command -v taskset >/dev/null || fail "taskset not found (Debian: apt-get install util-linux)"

echo "building repoll and the bench's tools..."
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DREPOLL_TESTS=OFF >/dev/null
cmake --build build/bench -j "$(nproc)" --target repoll >/dev/null
readonly repoll=$PWD/build/bench/repoll
mkdir -p "$work"
g++ -O2 -std=c++20 -o "$work/make_log" bench/make_log.cpp
g++ -O2 -std=c++20 -o "$work/timed_run" bench/timed_run.cpp
g++ -O2 -std=c++20 -Isrc -o "$work/scan_tiers" bench/scan_tiers.cpp build/bench/librepoll_core.a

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

# Without the record of the run before, every run reads and answers the log
# anew.
reset_station() {
    rm -f "$1"/OUTBOUND/* "$1/MAILER/MAILER.LOG" "$1/MAILER/KVTSCAN.ALL" "$1/MAILER/REPOLL.DAT"
}

# One run of a command on the bench's processor: "wall user sys rss_kib".
# Its output goes to a file: GNU grep stops at the first match when it writes
# to /dev/null.
timed() {
    taskset -c "$cpu" "$work/timed_run" "$work/output" "$@"
}

# One timed run of repoll on a station, reset first.
timed_repoll() {
    reset_station "$1"
    timed env -i REPOLL_DRIVES="C=$1" KVT='C:\MAILER' LD_PRELOAD="$faketime" FAKETIME="$clock" \
        "$repoll" 'C:\LOG\CALLS.LOG'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Runs repoll on STATION and the other timed run (timed COMMAND..., or
# timed_repoll STATION) in turn; prints repoll's median wall and user plus
# system time and its peak memory, then the other's two medians.
time_alternately() {
    local station=$1
    shift
    local repoll_runs=() other_runs=()
    timed_repoll "$station" >/dev/null
    "$@" >/dev/null
    for ((i = 0; i < runs; i++)); do
        repoll_runs+=("$(timed_repoll "$station")")
        other_runs+=("$("$@")")
    done
    printf '%s\n' "${repoll_runs[@]}" | awk '{ print $1 }' | median
    printf '%s\n' "${repoll_runs[@]}" | awk '{ print $2 + $3 }' | median
    printf '%s\n' "${repoll_runs[@]}" | awk 'BEGIN { m = 0 } { if ($4 > m) m = $4 } END { print m }'
    printf '%s\n' "${other_runs[@]}" | awk '{ print $1 }' | median
    printf '%s\n' "${other_runs[@]}" | awk '{ print $2 + $3 }' | median
}

# The figures of one log: repoll against another command, on the same bytes.
report() {
    local title=$1 other_name=$2 ratio_name=$3 log_bytes=$4
    echo
    echo "$title"
    awk -v rw="${medians[0]}" -v rc="${medians[1]}" -v k="${medians[2]}" -v ow="${medians[3]}" \
        -v oc="${medians[4]}" -v n="$other_name" -v q="$ratio_name" -v b="$log_bytes" 'BEGIN {
        printf "  %-50s %9s %11s %9s\n", "", "wall s", "user+sys s", "MB/s"
        printf "  %-50s %9.3f %11.3f %9.0f\n", "repoll", rw, rc, b / rw / 1e6
        printf "  %-50s %9.3f %11.3f %9.0f\n", n, ow, oc, b / ow / 1e6
        printf "  %-50s %9.2f %11.2f\n", q, rw / ow, rc / oc
        printf "  %-50s %9.1f MiB\n", "repoll peak resident memory", k / 1024
    }'
}

# "met" or "NOT met", and the figure against its bar.
bar() {
    local name=$1 value=$2 limit=$3 unit=$4 under=${5:-}
    awk -v n="$name" -v v="$value" -v l="$limit" -v u="$unit" -v strict="$under" 'BEGIN {
        ok = strict ? v < l : v <= l
        printf "  bar: %-44s %9.2f%s (%s %s%s): %s\n", n, v, u, strict ? "under" : "at most", l, u,
            ok ? "met" : "NOT met"
    }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { print a / b }'; }
mib() { awk -v k="$1" 'BEGIN { print k / 1024 }'; }

results() {
    echo "  results: $(wc -l <"$1/MAILER/MAILER.LOG") poll line(s) in the mailer log," \
        "flow files: $(cd "$1/OUTBOUND" && echo *)," \
        "request: $(tr -d '\r\n' <"$1/OUTBOUND/00F1000C.REQ")"
}

make_station tail
make_station grown
make_station top
readonly tail_log=$work/tail/LOG/CALLS.LOG grown_log=$work/grown/LOG/CALLS.LOG \
    top_log=$work/top/LOG/CALLS.LOG
log_bytes=$(stat -c %s "$tail_log")
grown_bytes=$(stat -c %s "$grown_log")
top_bytes=$(stat -c %s "$top_log")
cat "$tail_log" "$grown_log" "$top_log" >/dev/null

echo
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cpus;" \
    "the bench runs on cpu $cpu"
echo "repoll: $repoll; $runs runs of each after a warm-up, alternating; MB = 10^6 bytes"

grep_patterns=(env LC_ALL=C grep -F -m1 -e "$current" -e "$previous" "$tail_log")
mapfile -t medians < <(time_alternately "$work/tail" timed "${grep_patterns[@]}")
report "usual log, the current minute in its last kilobytes ($log_bytes bytes):" \
    "grep -F -m1 -e PATTERN1 -e PATTERN2" "ratio repoll/grep" "$log_bytes"
results "$work/tail"
tail_wall=${medians[0]}
bar "wall time repoll/grep" "$(ratio "${medians[0]}" "${medians[3]}")" 1.2 ""
bar "user+system time repoll/grep" "$(ratio "${medians[1]}" "${medians[4]}")" 1.5 ""
bar "repoll peak resident memory" "$(mib "${medians[2]}")" 8 " MiB" under

# On the grown log grep -m1 stops at last year's entry; the bar is repoll's own
# time on the usual log, timed in turn with it.
mapfile -t medians < <(time_alternately "$work/grown" timed_repoll "$work/tail")
report "grown log, last year's same minute in its first megabyte ($grown_bytes bytes):" \
    "repoll on the usual log" "ratio grown/usual" "$grown_bytes"
results "$work/grown"
first=$(LC_ALL=C grep -F -b -m1 -e "$current" -e "$previous" "$grown_log" | cut -d: -f1)
echo "  (the first item with a pattern, last year's, starts at byte $first)"
bar "wall time grown/usual" "$(ratio "${medians[0]}" "${medians[3]}")" 1.2 ""
bar "repoll peak resident memory" "$(mib "${medians[2]}")" 8 " MiB" under

# With the start item first, grep -m1 stops at the first line; the grep that
# reads the whole file for what the examining looks for is the fair match.
grep_triggers=(env LC_ALL=C grep -F -c -e "Carrier lost" -e "Error receiving" "$top_log")
mapfile -t medians < <(time_alternately "$work/top" timed "${grep_triggers[@]}")
report "log with the start item first, every item examined ($top_bytes bytes):" \
    "grep -F -c -e 'Carrier lost' -e 'Error receiving'" "ratio repoll/grep" "$top_bytes"
echo "  results: $(wc -l <"$work/top/MAILER/MAILER.LOG") poll line(s) in the mailer log for" \
    "$(LC_ALL=C grep -c -F 'Carrier lost' "$top_log") lines with \"Carrier lost\"," \
    "$(find "$work/top/OUTBOUND" -name '*.REQ' | wc -l) request files"
bar "repoll peak resident memory" "$(mib "${medians[2]}")" 8 " MiB" under

# What each byte scan of the fast skip earns: the log read through a channel
# with each in turn, as the search for the start and the scan after a start
# read it.
echo
echo "the fast skip with each byte scan, medians of $runs passes through a channel:"
printf '  %-8s %9s %11s %9s\n' "" "wall s" "user+sys s" "MB/s"
echo " searching the usual log for the two patterns:"
taskset -c "$cpu" "$work/scan_tiers" "$tail_log" "$runs" search
echo " after the start of the top log: \"?\" but at \"? 05 Mar \", and the trigger texts:"
taskset -c "$cpu" "$work/scan_tiers" "$top_log" "$runs" held
echo "  (repoll's wall time on the usual log, for comparison: $tail_wall s)"
