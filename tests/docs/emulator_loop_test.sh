#!/usr/bin/env bash
# The README's example of a DOS mailer in an emulator: example/emulator's
# loop, with the stand-in for the emulator, runs two sessions on a copy of the
# example station, and repoll after each one polls for its break once; then one
# session on drives mapped to a directory that is not there, which repoll
# tells on standard error.
#   emulator_loop_test.sh REPOLL SOURCE_DIR SCRATCH_DIR
set -euo pipefail
repoll=$1
source_dir=$2
scratch=$3
loop=$source_dir/example/emulator/mailer-loop.sh
stand_in=$source_dir/example/emulator/session-stand-in.sh

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

expect_bytes() {
    local file=$1 expected=$2
    cmp -s "$file" <(printf '%b' "$expected") || { od -c "$file" || true; fail "bytes of $file"; }
}

# The example station as drive C, its log holding an older session only.
rm -rf "$scratch"
drive_c=$scratch/drive_c
mkdir -p "$drive_c"
cp -R "$source_dir/example/station/." "$drive_c/"
mkdir -p "$drive_c/OUTBOUND" "$drive_c/INBOUND"
head -n 3 "$drive_c/BT/BINK.LOG.in" >"$drive_c/BT/BINK.LOG"
rm "$drive_c/BT/BINK.LOG.in"
mailer_log_before=$(cat "$drive_c/MAILER/MAILER.LOG")

# Nothing of the caller's environment but the PATH.
env -i PATH="$PATH" STATION="$drive_c" EMULATOR="$stand_in $drive_c" REPOLL="$repoll" \
    "$loop" 2 >"$scratch/out" 2>"$scratch/err" || fail "the loop ended with $?"
[ ! -s "$scratch/err" ] || { cat "$scratch/err"; fail "standard error of two good runs"; }
[ "$(grep -c '^stand-in mailer: the session with 2:241/12 broke off$' "$scratch/out")" = 2 ] ||
    { cat "$scratch/out"; fail "two sessions"; }
# Each break is answered once: the second run passes over the first session,
# which the first run answered, and polls for its own.
[ "$(grep -c $'^Generiere Poll fuer 2:241/12\r$' "$scratch/out")" = 2 ] ||
    { cat "$scratch/out"; fail "one poll per break"; }
poll_line=$'^P [0-9]{2} [A-Z][a-z]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} QEV  creating poll for 2:241/12\r$'
[ "$(tail -n +3 "$drive_c/MAILER/MAILER.LOG" | grep -cE "$poll_line")" = 2 ] ||
    { cat -A "$drive_c/MAILER/MAILER.LOG"; fail "two poll lines"; }
log_bytes=$(stat -c %s "$drive_c/BT/BINK.LOG")
grep -qE "^C:\\\\BT\\\\BINK\.LOG $log_bytes [0-9A-F]{8}"$'\r$' "$drive_c/MAILER/REPOLL.DAT" ||
    { cat -A "$drive_c/MAILER/REPOLL.DAT"; fail "the record of the answered log"; }
[ "$(head -n 2 "$drive_c/MAILER/MAILER.LOG")" = "$mailer_log_before" ] || fail "the old mailer log"
expect_bytes "$drive_c/OUTBOUND/00F1000C.ILO" '\r\n'
expect_bytes "$drive_c/OUTBOUND/00F1000C.-00" '\r\n'
expect_bytes "$drive_c/MAILER/KVTSCAN.ALL" ' \r\n'
grep -qx $'NODELIST.ZIP\r' "$drive_c/OUTBOUND/00F1000C.REQ" || fail "the request"

# REPOLL_DRIVES maps drive C to a directory that is not there.
nowhere=$scratch/nowhere
env -i PATH="$PATH" STATION="$nowhere" EMULATOR="$stand_in $drive_c" REPOLL="$repoll" \
    "$loop" 1 >"$scratch/out" 2>"$scratch/err" || fail "the loop ended with $?"
expected="repoll: cannot read C:\\MAILER\\DURAZA.CFG ($nowhere/MAILER/DURAZA.CFG): path not found (76); REPOLL_DRIVES=\"C=$nowhere\" maps drive C to $nowhere, which does not exist; its name comes from KVT=\"C:\\MAILER\", with TASK not set"
[ "$(cat "$scratch/err")" = "$expected" ] || { cat "$scratch/err"; fail "the line on standard error"; }
