#!/usr/bin/env bash
# A cmd user writes a path in double quotes: repoll.exe "C:\BT\BINK.LOG",
# run from a batch file under wine's cmd, polls as the path without them
# does, and says nothing on standard error.
#   quoted_tail_test.sh REPOLL_EXE FAKETIME_LIBRARY SOURCE_DIR WORK_DIR WINE...
set -euo pipefail
repoll=$1
faketime=$2
source_dir=$3
work=$4
shift 4
wine=("$@")

source "$(dirname "$0")/station.sh"

station=$work/station
rm -rf "$work"
make_station "$station" "$source_dir" "05 Mar 12:34"
printf '@%s "C:\\BT\\BINK.LOG"\r\n' "$(windows_path "$repoll")" >"$work/POLL.BAT"

env -i LD_PRELOAD="$faketime" FAKETIME="2024-03-05 12:34:56.005" \
    REPOLL_DRIVES="C=$(windows_path "$station")" KVT='C:\MAILER' \
    "${wine[@]}" cmd /c "$(windows_path "$work/POLL.BAT")" >"$work/poll.out" 2>"$work/poll.err" ||
    fail "the batch file: $(cat "$work/poll.out" "$work/poll.err")"
grep -q "Generiere Poll fuer 2:241/12" "$work/poll.out" || fail "no poll: $(cat "$work/poll.out")"
[ ! -s "$work/poll.err" ] || fail "standard error: $(cat "$work/poll.err")"
[ "$(ls "$station/OUTBOUND")" = "$(printf '00F1000C.-00\n00F1000C.ILO\n00F1000C.REQ')" ] ||
    fail "outbound: $(ls "$station/OUTBOUND")"
grep -q -x -F $'P 05 Mar 12:34:56 QEV  creating poll for 2:241/12\r' "$station/MAILER/MAILER.LOG" ||
    fail "no poll line"
echo "a quoted command tail under cmd polls"
