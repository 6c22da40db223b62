#!/usr/bin/env bash
# Times repoll's scan of a mailer log that has grown for years against GNU
# grep reading the same file, on a warm page cache.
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
# search patterns are "? 05 Mar 14:07" and "? 05 Mar 14:06". After one
# warm-up of each, two commands run in turn RUNS times (default 7): repoll and
# grep on the usual and the top log, repoll on the grown log and on the usual
# one. The medians, their ratio, the throughput of each and repoll's peak
# resident memory are printed, and whether the bars are met: on the usual log
# repoll takes at most 1.5 times grep -F -m1's time, and at most once on a
# machine with more than one processor, where the scan reads a long stretch
# on several threads; on the grown log at most twice its time on the usual
# log; and on both its peak memory stays under 8 MiB. The stations are reset
# before every run of repoll.
#
# Usage: bench/run.sh [BYTES]    (RUNS=N and BENCH_DIR=DIR in the environment)
# Needs: bash 4 or later, g++, cmake, GNU grep, libfaketime, GNU time
# (/usr/bin/time), and about three times BYTES of room in BENCH_DIR (default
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

# Times repoll on the station and the other command in turn; prints the two
# medians.
time_alternately() {
    local station=$1
    shift
    local repoll_times=() other_times=()
    reset_station "$station"
    run_repoll "$station" >"$work/output"
    "$@" >"$work/output" || true
    for ((i = 0; i < runs; i++)); do
        reset_station "$station"
        repoll_times+=("$(seconds_of run_repoll "$station")")
        other_times+=("$(seconds_of "$@")")
    done
    printf '%s\n' "${repoll_times[@]}" | median
    printf '%s\n' "${other_times[@]}" | median
}

# repoll on another station, for time_alternately.
repoll_on() {
    reset_station "$1"
    run_repoll "$1"
}

peak_rss_kib() {
    reset_station "$1"
    /usr/bin/time -f '%M' -o "$work/rss" env -i REPOLL_DRIVES="C=$1" KVT='C:\MAILER' \
        LD_PRELOAD="$faketime" FAKETIME="$clock" "$repoll" 'C:\LOG\CALLS.LOG' >"$work/output"
    cat "$work/rss"
}

# The figures of one log: repoll against another command, on the same bytes.
report() {
    local title=$1 repoll_s=$2 other_s=$3 other_name=$4 ratio_name=$5 rss_kib=$6 log_bytes=$7
    echo
    echo "$title"
    awk -v r="$repoll_s" -v g="$other_s" -v n="$other_name" -v q="$ratio_name" -v k="$rss_kib" \
        -v b="$log_bytes" 'BEGIN {
        printf "  %-50s %9s %9s\n", "", "median s", "MB/s"
        printf "  %-50s %9.3f %9.0f\n", "repoll", r, b / r / 1e6
        printf "  %-50s %9.3f %9.0f\n", n, g, b / g / 1e6
        printf "  %-50s %9.2f\n", q, r / g
        printf "  %-50s %9.1f MiB\n", "repoll peak resident memory", k / 1024
    }'
}

# "met" or "NOT met", and the figure against its bar.
bar() {
    local name=$1 value=$2 limit=$3 unit=$4
    awk -v n="$name" -v v="$value" -v l="$limit" -v u="$unit" 'BEGIN {
        printf "  bar: %-44s %9.2f%s (at most %s%s): %s\n", n, v, u, l, u, (v <= l) ? "met" : "NOT met"
    }'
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
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cpus"
echo "repoll: $repoll; $runs runs of each after a warm-up, alternating; MB = 10^6 bytes"

grep_patterns=(env LC_ALL=C grep -F -m1 -e "$current" -e "$previous")
mapfile -t medians < <(time_alternately "$work/tail" "${grep_patterns[@]}" "$tail_log")
tail_repoll=${medians[0]}
tail_rss=$(peak_rss_kib "$work/tail")
report "usual log, the current minute in its last kilobytes ($log_bytes bytes):" \
    "${medians[0]}" "${medians[1]}" "grep -F -m1 -e PATTERN1 -e PATTERN2" "ratio repoll/grep" \
    "$tail_rss" "$log_bytes"
echo "  results: $(wc -l <"$work/tail/MAILER/MAILER.LOG") poll line(s) in the mailer log," \
    "flow files: $(cd "$work/tail/OUTBOUND" && echo *)," \
    "request: $(tr -d '\r\n' <"$work/tail/OUTBOUND/00F1000C.REQ")"
tail_ratio=$(awk -v r="${medians[0]}" -v g="${medians[1]}" 'BEGIN { print r / g }')
bar "ratio repoll/grep" "$tail_ratio" 1.5 ""
bar "ratio repoll/grep, more than one processor" "$tail_ratio" 1.0 ""
bar "repoll peak resident memory" "$(awk -v k="$tail_rss" 'BEGIN { print k / 1024 }')" 8 " MiB"

# On the grown log grep -m1 stops at last year's entry; the bar is repoll's own
# time on the usual log, timed in turn with it.
mapfile -t medians < <(time_alternately "$work/grown" repoll_on "$work/tail")
grown_rss=$(peak_rss_kib "$work/grown")
report "grown log, last year's same minute in its first megabyte ($grown_bytes bytes):" \
    "${medians[0]}" "${medians[1]}" "repoll on the usual log" "ratio grown/usual" \
    "$grown_rss" "$grown_bytes"
echo "  results: $(wc -l <"$work/grown/MAILER/MAILER.LOG") poll line(s) in the mailer log," \
    "flow files: $(cd "$work/grown/OUTBOUND" && echo *)," \
    "request: $(tr -d '\r\n' <"$work/grown/OUTBOUND/00F1000C.REQ")"
first=$(LC_ALL=C grep -F -b -m1 -e "$current" -e "$previous" "$grown_log" | cut -d: -f1)
echo "  (the first item with a pattern, last year's, starts at byte $first)"
bar "ratio grown/usual" "$(awk -v r="${medians[0]}" -v g="${medians[1]}" 'BEGIN { print r / g }')" \
    2 ""
bar "repoll peak resident memory" "$(awk -v k="$grown_rss" 'BEGIN { print k / 1024 }')" 8 " MiB"

# With the start item first, grep -m1 stops at the first line; the grep that
# reads the whole file for what the examining looks for is the fair match.
grep_triggers=(env LC_ALL=C grep -F -c -e "Carrier lost" -e "Error receiving" "$top_log")
mapfile -t medians < <(time_alternately "$work/top" "${grep_triggers[@]}")
rss=$(peak_rss_kib "$work/top")
report "log with the start item first, every item examined ($top_bytes bytes):" \
    "${medians[0]}" "${medians[1]}" "grep -F -c -e 'Carrier lost' -e 'Error receiving'" \
    "ratio repoll/grep" "$rss" "$top_bytes"
echo "  results: $(wc -l <"$work/top/MAILER/MAILER.LOG") poll line(s) in the mailer log for" \
    "$(LC_ALL=C grep -c -F 'Carrier lost' "$top_log") lines with \"Carrier lost\"," \
    "$(find "$work/top/OUTBOUND" -name '*.REQ' | wc -l) request files"
m1=$(seconds_of env LC_ALL=C grep -F -m1 -e "$current" -e "$previous" "$top_log")
echo "  (grep -F -m1 -e PATTERN1 -e PATTERN2 stops at this log's first line: $(printf '%.3f' "$m1") s)"
