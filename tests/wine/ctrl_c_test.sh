#!/usr/bin/env bash
# Ctrl+C on the console of a run that holds the node's busy flag: the flag
# goes, and the run ends as Windows ends a program on Ctrl+C
# (STATUS_CONTROL_C_EXIT, of which a Unix parent of wine sees the low byte,
# 58), so that a batch loop sees it. The flag is held while the run waits for
# the lock of the flow file, which another run holds; the Ctrl+C is typed on
# the pseudo-terminal that wine makes the run's console of, once the flag is
# there.
#   ctrl_c_test.sh REPOLL_EXE HOLDS_LOCK_EXE SOURCE_DIR WORK_DIR WINE...
set -euo pipefail
repoll=$1
holds_lock=$2
source_dir=$3
work=$4
shift 4
wine=("$@")

source "$(dirname "$0")/station.sh"

fresh_work "$work" "$source_dir" "$(LC_ALL=C date '+%d %b %H:%M')"
: >"$station/OUTBOUND/00F1000C.ILO"

"${wine[@]}" "$holds_lock" "$(windows_path "$station/OUTBOUND/00F1000C.ILO")" \
    "$(windows_path "$work/locked")" </dev/null >/dev/null 2>&1 &
holder=$!
trap 'kill "$holder" 2>/dev/null || true' EXIT
for _ in $(seq 1 2000); do
    [ -e "$work/locked" ] && break
    sleep 0.01
done
[ -e "$work/locked" ] || fail "the other run took no lock"

# The keys typed on the console, one at a time, through a named pipe.
mkfifo "$work/keys"
exec 3<>"$work/keys"
flag=$station/OUTBOUND/00f1000c.bsy
script -qfec "stty rows 30 cols 90 && env REPOLL_DRIVES='C=$(windows_path "$station")' \
KVT='C:\\MAILER' ${wine[*]} $repoll 'C:\\BT\\BINK.LOG'" /dev/null <&3 >"$work/console" 2>&1 &
run=$!
for _ in $(seq 1 2000); do
    [ -e "$flag" ] && break
    sleep 0.01
done
[ -e "$flag" ] || fail "the run took no flag: $(cat "$work/console")"
printf '\003' >&3
rc=0
wait "$run" || rc=$?
[ "$rc" = 58 ] || fail "the run ended with $rc, not as by Ctrl+C"
[ ! -e "$flag" ] || fail "the flag was left"
[ "$(ls "$station/OUTBOUND")" = 00F1000C.ILO ] && [ ! -s "$station/OUTBOUND/00F1000C.ILO" ] ||
    fail "the poll went on: $(ls -l "$station/OUTBOUND")"
[ ! -e "$station/MAILER/KVTSCAN.ALL" ] || fail "the poll went on to the rescan flag"
echo "Ctrl+C takes the flag away and ends the run as Windows does"
