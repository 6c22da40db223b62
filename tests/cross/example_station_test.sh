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

source "$(dirname "$0")/../package/beside_native.sh"

[ "$(elf_machine "$cross_repoll")" != "$(elf_machine "$native_repoll")" ] ||
    fail "$cross_repoll is built for this machine, not for another"

work=$(fresh_directory "$work")
sweep_clock_leftovers "$work"

# run-example.sh starts repoll with an empty environment: this stand-in for
# repoll brings the fixed clock back before it starts the real command.
stand_in() {
    write_stand_in "$1" /usr/bin/env LD_PRELOAD="$faketime_library" FAKETIME="$clock.005" "${@:2}"
}

# The whole example run at the fixed clock, so that the log it lays out
# carries the minute repoll reads from the clock.
run_station() {
    run_noted "$1" "$work/$1.out" "$run_example" "$work/$1-repoll" "$work/$1"
}

stand_in "$work/native-repoll" "$native_repoll"
stand_in "$work/cross-repoll" "${cross_command[@]}"
export LD_PRELOAD=$faketime_library FAKETIME="$clock.005"
run_station native
run_station cross
unset LD_PRELOAD FAKETIME

expect_native_poll "$work/native.out" "$work/native/MAILER/MAILER.LOG"
expect_as_native "$work/native.out" "$work/native" "$work/cross.out" "$work/cross" "the cross run"
