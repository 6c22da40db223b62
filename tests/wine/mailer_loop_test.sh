#!/usr/bin/env bash
# The README's batch loop around a DOS mailer in DOSBox on Windows, under
# wine's cmd, with a stand-in for the emulator that returns at once on a
# station whose last session broke off: the first run polls for the break,
# the second passes over it, answered. A repoll that Ctrl+C stopped stops the
# loop, even one meant to run for ever.
#   mailer_loop_test.sh REPOLL_EXE ENDED_BY_CTRL_C_EXE FAKETIME_LIBRARY SOURCE_DIR WORK_DIR WINE...
set -euo pipefail
repoll=$1
ended_by_ctrl_c=$2
faketime=$3
source_dir=$4
work=$5
shift 5
wine=("$@")

source "$(dirname "$0")/station.sh"

fresh_work "$work" "$source_dir" "$broke_off"
loop=$(windows_path "$source_dir/example/emulator/mailer-loop.bat")

env -i LD_PRELOAD="$faketime" FAKETIME="$example_clock" \
    EMULATOR="cmd /c rem" STATION="$(windows_path "$station")" REPOLL="$(windows_path "$repoll")" \
    "${wine[@]}" cmd /c "$loop" 2 >"$work/loop.out" 2>&1 || fail "the loop: $(cat "$work/loop.out")"
[ "$(grep -c "Generiere Poll fuer 2:241/12" "$work/loop.out")" = 1 ] ||
    fail "not one poll for the one break: $(cat "$work/loop.out")"
[ "$(grep -c "Kein Session Fehler gefunden" "$work/loop.out")" = 1 ] ||
    fail "no run that found the break answered: $(cat "$work/loop.out")"
grep -q -E '^C:\\BT\\BINK\.LOG [0-9]+ [0-9A-F]{8}'$'\r$' "$station/MAILER/REPOLL.DAT" ||
    fail "the record of the answered log: $(cat -A "$station/MAILER/REPOLL.DAT")"
expect_polled "$station"

rc=0
env -i EMULATOR="cmd /c rem" STATION="$(windows_path "$station")" \
    REPOLL="$(windows_path "$ended_by_ctrl_c")" \
    timeout 60 "${wine[@]}" cmd /c "$loop" >"$work/stopped.out" 2>&1 || rc=$?
[ "$rc" = 1 ] || fail "the loop after a Ctrl+C ended with $rc: $(cat "$work/stopped.out")"
echo "the batch loop polls once for a break and stops with repoll"
