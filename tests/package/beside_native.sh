# What the tests that hold another build's repoll to the native build's
# share, sourced by each: a failure's line, a program's ELF machine, the
# fixed clock and the poll line a run at it writes, the runs at that clock
# (under an emulator too), and the comparison of what the two runs did.

readonly clock="2024-03-05 14:07:33"
readonly poll_line=$'P 05 Mar 14:07:33 QEV  creating poll for 2:241/12\r'

fail() {
    echo "FAIL: $*"
    exit 1
}

# The ELF machine field of a program: what a build for another machine must
# change.
elf_machine() {
    od -An -j18 -N2 -tx2 "$1" | tr -d ' '
}

# fresh_directory DIR: DIR emptied, its absolute path printed.
fresh_directory() {
    rm -rf "$1"
    mkdir -p "$1"
    (cd "$1" && pwd)
}

# The fake clock names its shared memory after the process that loaded it
# first and leaves it behind when that process exec'd or ended without the C
# library's exit, as the emulator does. sweep_clock_leftovers DIR: each such
# process's number goes in DIR/clock-owners from now on, and what they left
# goes when the test ends.
clock_owners=
sweep_clock_leftovers() {
    clock_owners=$1/clock-owners
    : >"$clock_owners"
    trap remove_fake_clock_leftovers EXIT
}
remove_fake_clock_leftovers() {
    local pid
    while read -r pid; do
        rm -f "/dev/shm/faketime_shm_$pid" "/dev/shm/sem.faketime_sem_$pid"
    done <"$clock_owners"
}

# write_stand_in STAND_IN COMMAND...: a program at STAND_IN that notes its
# process as a clock owner and becomes COMMAND with its own arguments.
write_stand_in() {
    local stand_in=$1
    shift
    {
        echo '#!/bin/sh'
        printf 'echo $$ >>%q\n' "$clock_owners"
        printf 'exec'
        printf ' %q' "$@"
        echo ' "$@"'
    } >"$stand_in"
    chmod +x "$stand_in"
}

# run_noted NAME OUTPUT COMMAND...: COMMAND, its process noted as a clock
# owner, its standard output and error in OUTPUT; the test fails unless it
# ends with 0.
run_noted() {
    local name=$1 output=$2 pid rc=0
    shift 2
    "$@" >"$output" 2>&1 &
    pid=$!
    echo "$pid" >>"$clock_owners"
    wait "$pid" || rc=$?
    [ "$rc" -eq 0 ] || { cat "$output"; fail "the $name run ended with $rc"; }
}

# expect_native_poll OUTPUT MAILER_LOG: the native run polled at the fixed
# clock, so that the comparison holds the other run to a run that did
# something.
expect_native_poll() {
    grep -q "Generiere Poll fuer 2:241/12" "$1" || { cat "$1"; fail "no poll in the native run"; }
    [ "$(tail -n 1 "$2")" = "$poll_line" ] ||
        fail "the native run's mailer log line is not the fixed clock's"
}

# expect_as_native NATIVE_OUTPUT NATIVE_TREE OUTPUT TREE WHO: WHO showed the
# native run's output and left its tree of files, byte for byte.
expect_as_native() {
    if ! cmp "$1" "$3"; then
        diff "$1" "$3" || true
        fail "$5 showed other output than the native run"
    fi
    diff -r --no-dereference "$2" "$4" || fail "$5 left other files than the native run"
}
