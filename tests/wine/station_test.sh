#!/usr/bin/env bash
# The example station under wine, beside the Linux build on a copy of its
# own, the clock fixed for both: a run writes the same files, byte for byte,
# and shows the same bytes; a busy flag of another program is waited for and
# then honoured alike; eight runs at once, while a mailer appends to the log
# without a lock, leave every line whole and the same files as on Linux.
#   station_test.sh LINUX_REPOLL REPOLL_EXE FAKETIME_LIBRARY SOURCE_DIR WORK_DIR WINE...
set -euo pipefail
linux_repoll=$1
windows_repoll=$2
faketime=$3
source_dir=$4
work=$5
shift 5
wine=("$@")

source "$(dirname "$0")/station.sh"

# run_on linux|windows STATION NAME [ENTRY...]: one run as a mailer starts it
# after a call, its standard output, standard error and return code in
# STATION.NAME.out, .err and .rc.
run_on() {
    local host=$1 station=$2 name=$3
    shift 3
    local rc=0
    if [ "$host" = linux ]; then
        env -i LD_PRELOAD="$faketime" FAKETIME="$example_clock" REPOLL_DRIVES="C=$station" \
            KVT='C:\MAILER' "$@" "$linux_repoll" 'C:\BT\BINK.LOG' \
            >"$station.$name.out" 2>"$station.$name.err" || rc=$?
    else
        env -i LD_PRELOAD="$faketime" FAKETIME="$example_clock" REPOLL_DRIVES="C=Z:$station" \
            KVT='C:\MAILER' "$@" "${wine[@]}" "$windows_repoll" 'C:\BT\BINK.LOG' \
            >"$station.$name.out" 2>"$station.$name.err" || rc=$?
    fi
    echo "$rc" >"$station.$name.rc"
}

# Both runs gave 0 and the same bytes on both outputs (on standard output
# alone where standard error names host paths, which differ).
expect_same_runs() {
    local linux=$1 windows=$2 name=$3 parts=${4:-rc out err}
    for part in $parts; do
        cmp -s "$linux.$name.$part" "$windows.$name.$part" ||
            fail "$name: the $part differs: Linux $(od -c "$linux.$name.$part" | head -5)," \
                "Windows $(od -c "$windows.$name.$part" | head -5)"
    done
    [ "$(cat "$windows.$name.rc")" = 0 ] || fail "$name: return code $(cat "$windows.$name.rc")"
}

expect_same_files() {
    diff -r "$1" "$2" >&2 || fail "$3: the stations differ"
}

expect_bytes() {
    cmp -s "$1" <(printf '%b' "$2") || fail "unexpected bytes in $1: $(od -c "$1")"
}

mkdir -p "$work"
cd "$work"

# --- One run after a broken call.
make_station "$work/linux" "$source_dir" "$broke_off"
make_station "$work/windows" "$source_dir" "$broke_off"
run_on linux "$work/linux" poll
run_on windows "$work/windows" poll
expect_same_runs "$work/linux" "$work/windows" poll
expect_same_files "$work/linux" "$work/windows" poll
grep -q "Generiere Poll fuer 2:241/12" "$work/windows.poll.out" || fail "no poll on the screen"
expect_bytes "$work/windows/OUTBOUND/00F1000C.ILO" '\r\n'
expect_bytes "$work/windows/OUTBOUND/00F1000C.-00" '\r\n'
expect_bytes "$work/windows/OUTBOUND/00F1000C.REQ" 'NODELIST.ZIP\r\n'
expect_bytes "$work/windows/MAILER/KVTSCAN.ALL" ' \r\n'
[ "$(tail -n 1 "$work/windows/MAILER/MAILER.LOG")" = "$poll_line" ] ||
    fail "mailer log line: $(tail -n 1 "$work/windows/MAILER/MAILER.LOG" | od -c)"

# --- The node's flag of another program: waited for (10 seconds), then the
# node is left alone and the flag where it stands. It holds no process id
# (one of a process that is gone would be taken away), as a flag written
# from DOS.
make_station "$work/linux" "$source_dir" "$broke_off"
make_station "$work/windows" "$source_dir" "$broke_off"
for station in "$work/linux" "$work/windows"; do
    printf 'busy\n' >"$station/OUTBOUND/00f1000c.bsy"
    run_on "$(basename "$station")" "$station" busy &
done
wait
expect_same_runs "$work/linux" "$work/windows" busy "rc out"
expect_same_files "$work/linux" "$work/windows" busy
[ "$(ls "$work/windows/OUTBOUND")" = 00f1000c.bsy ] || fail "busy: $(ls "$work/windows/OUTBOUND")"
expect_bytes "$work/windows/OUTBOUND/00f1000c.bsy" 'busy\n'
grep -q $'QEV  node busy, no poll for 2:241/12\r$' "$work/windows/MAILER/MAILER.LOG" ||
    fail "busy: no line for the busy node"
# Standard error names the flag where the host has it: a drive-qualified
# path on Windows.
windows_flag="$(windows_path "$work/windows")\\OUTBOUND\\00f1000c.bsy"
for host in linux windows; do
    flag="$work/linux/OUTBOUND/00f1000c.bsy"
    [ "$host" = windows ] && flag=$windows_flag
    expected="repoll: no poll for 2:241/12: its busy flag C:\\OUTBOUND\\00F1000C.BSY ($flag), which holds \"busy\", still stood when the run had waited 10.0 s"
    grep -qxF "$expected" "$work/$host.busy.err" ||
        fail "busy: standard error on $host: $(cat "$work/$host.busy.err")"
done

# --- Eight tasks' runs at once, each with the configuration of its line
# (the same places), and the other line's mailer appending to the log
# meanwhile, one write a line and no lock.
append_as_mailer() {
    local log=$1 i
    for i in $(seq 1 200); do
        printf 'M %03d the other line goes on\r\n' "$i" >>"$log"
    done
}
for host in linux windows; do
    make_station "$work/$host" "$source_dir" "$broke_off"
    for task in 1 2 3 4 5 6 7 8; do
        cp "$work/$host/MAILER/DURAZA.cfg" "$work/$host/MAILER/DURAZA$task.CFG"
    done
    append_as_mailer "$work/$host/MAILER/MAILER.LOG" &
    for task in 1 2 3 4 5 6 7 8; do
        run_on "$host" "$work/$host" "task$task" TASK="$task" &
    done
    wait
done
for task in 1 2 3 4 5 6 7 8; do
    expect_same_runs "$work/linux" "$work/windows" "task$task"
done
diff -r -x MAILER.LOG "$work/linux" "$work/windows" >&2 || fail "at once: the stations differ"
log="$work/windows/MAILER/MAILER.LOG"
original=$(wc -l <"$source_dir/example/station/MAILER/MAILER.LOG")
[ "$(grep -c -x -F "$poll_line" "$log")" = 8 ] || fail "at once: not 8 whole poll lines"
for i in $(seq 1 200); do
    [ "$(grep -c -x -F "$(printf 'M %03d the other line goes on\r' "$i")" "$log")" = 1 ] ||
        fail "at once: the mailer's line $i is not there once and whole"
done
[ "$(wc -l <"$log")" = $((original + 8 + 200)) ] || fail "at once: $(wc -l <"$log") lines"
[ -z "$(find "$work/windows/OUTBOUND" -iname '*.bsy')" ] || fail "at once: a flag was left"
echo "the example station under wine: as on Linux"
