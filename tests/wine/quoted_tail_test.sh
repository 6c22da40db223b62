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

fresh_work "$work" "$source_dir" "$broke_off"
printf '@%s "C:\\BT\\BINK.LOG"\r\n' "$(windows_path "$repoll")" >"$work/POLL.BAT"

env -i LD_PRELOAD="$faketime" FAKETIME="$example_clock" \
    REPOLL_DRIVES="C=$(windows_path "$station")" KVT='C:\MAILER' \
    "${wine[@]}" cmd /c "$(windows_path "$work/POLL.BAT")" >"$work/poll.out" 2>"$work/poll.err" ||
    fail "the batch file: $(cat "$work/poll.out" "$work/poll.err")"
grep -q "Generiere Poll fuer 2:241/12" "$work/poll.out" || fail "no poll: $(cat "$work/poll.out")"
[ ! -s "$work/poll.err" ] || fail "standard error: $(cat "$work/poll.err")"
expect_polled "$station"
echo "a quoted command tail under cmd polls"
