#!/usr/bin/env bash
# The README's example station, run once by the native build's repoll and once
# by the cross-built one under its emulator, at one fixed clock: both runs show
# the same output and leave the same tree of files, byte for byte.
#   example_station_test.sh RUN_EXAMPLE FAKETIME_LIBRARY NATIVE_REPOLL WORK_DIR \
#       EMULATOR [EMULATOR_ARGUMENTS...] CROSS_REPOLL
# The emulator hands its own environment on to the program, so its arguments
# must keep the fake clock library, which is this machine's, out of the
# program's (qemu's -U LD_PRELOAD). The emulator makes the program's clock
# calls with this machine's C library, where the library fixes them.
set -euo pipefail
run_example=$1
faketime_library=$2
native_repoll=$3
work=$4
shift 4
cross_command=("$@")
cross_repoll=${cross_command[-1]}
# run-example.sh starts repoll with an empty environment, without a PATH.
cross_command[0]=$(command -v "${cross_command[0]}")

readonly clock="2024-03-05 14:07:33"
readonly poll_line=$'P 05 Mar 14:07:33 QEV  creating poll for 2:241/12\r'

fail() {
    echo "FAIL: $*"
    exit 1
}

# The ELF machine field of a program: what a cross build must change.
elf_machine() {
    od -An -j18 -N2 -tx2 "$1" | tr -d ' '
}

[ "$(elf_machine "$cross_repoll")" != "$(elf_machine "$native_repoll")" ] ||
    fail "$cross_repoll is built for this machine, not for another"

rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)

# The fake clock names its shared memory after the process that loaded it
# first and leaves it behind when that process exec'd or ended without the C
# library's exit, as the emulator does; each such process's number goes here.
: >"$work/clock-owners"
remove_fake_clock_leftovers() {
    local pid
    while read -r pid; do
        rm -f "/dev/shm/faketime_shm_$pid" "/dev/shm/sem.faketime_sem_$pid"
    done <"$work/clock-owners"
}
trap remove_fake_clock_leftovers EXIT

# run-example.sh starts repoll with an empty environment: this stand-in for
# repoll brings the fixed clock back before it starts the real command.
write_stand_in() {
    local stand_in=$1
    shift
    {
        echo '#!/bin/sh'
        printf 'echo $$ >>%q\n' "$work/clock-owners"
        printf 'exec /usr/bin/env LD_PRELOAD=%q FAKETIME=%q' "$faketime_library" "$clock.005"
        printf ' %q' "$@"
        echo ' "$@"'
    } >"$stand_in"
    chmod +x "$stand_in"
}

# The whole example run at the fixed clock, so that the log it lays out
# carries the minute repoll reads from the clock.
run_station() {
    local name=$1 pid rc=0
    "$run_example" "$work/$name-repoll" "$work/$name" >"$work/$name.out" 2>&1 &
    pid=$!
    echo "$pid" >>"$work/clock-owners"
    wait "$pid" || rc=$?
    [ "$rc" -eq 0 ] || { cat "$work/$name.out"; fail "the $name run ended with $rc"; }
}

write_stand_in "$work/native-repoll" "$native_repoll"
write_stand_in "$work/cross-repoll" "${cross_command[@]}"
export LD_PRELOAD=$faketime_library FAKETIME="$clock.005"
run_station native
run_station cross
unset LD_PRELOAD FAKETIME

# The native run made its poll at the fixed clock, so the comparison below
# holds the cross run to a run that did something.
grep -q "Generiere Poll fuer 2:241/12" "$work/native.out" ||
    { cat "$work/native.out"; fail "no poll in the native run"; }
[ "$(tail -n 1 "$work/native/MAILER/MAILER.LOG")" = "$poll_line" ] ||
    fail "the native run's mailer log line is not the fixed clock's"

if ! cmp "$work/native.out" "$work/cross.out"; then
    diff "$work/native.out" "$work/cross.out" || true
    fail "the cross run showed other output than the native run"
fi
diff -r --no-dereference "$work/native" "$work/cross" ||
    fail "the cross run left other files than the native run"
