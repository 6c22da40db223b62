# shellcheck shell=bash
# shellcheck disable=SC2154 # repoll, faketime_library, binkd, templates: set by the test
# The station 2:241/1 and the node 2:241/12, each a binkd on loopback, for
# the tests of what a real mailer does with the files repoll writes; sourced
# by them after they have set repoll, faketime_library, binkd and templates
# (this directory). The station's mailer directory holds the configuration
# (its outbound and its log) and the log of a session with 2:241/12 that
# broke off while NODELIST.ZIP came in, stamped with the fixed clock at which
# repoll runs. Every process the tests start ends with them.

# The run stops, whatever it waits for, once this many seconds have passed.
readonly deadline=$((SECONDS + 30))
readonly clock="2026-03-05 14:07:33"

work=""
started=() # the pid of every binkd this script started and has not reaped
shown_too=() # patterns of the files a test adds to what a failure shows
repoll_pid=""

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Succeeds once COMMAND succeeds; fails after SECONDS or at the deadline.
wait_until() {
    local seconds=$1 what=$2
    shift 2
    local until=$((SECONDS + seconds))
    ((until > deadline)) && until=$deadline
    until "$@"; do
        ((SECONDS < until)) || fail "gave up waiting for $what"
        sleep 0.05
    done
}

# A process that has ended but is not yet reaped runs no more.
running() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [ "${stat%% *}" != Z ]
}
ended() { ! running "$1"; }
has_line() { grep -qF -- "$2" "$1" 2>/dev/null; }

expect_line() {
    has_line "$1" "$2" || fail "${1#"$work"/} lacks the line: $2"
}

expect_no_line() {
    ! has_line "$1" "$2" || fail "${1#"$work"/} holds the line: $2"
}

# FILE holds exactly the bytes that the printf FORMAT gives.
expect_bytes() {
    local file=$1 format=$2
    [ -f "$file" ] || fail "${file#"$work"/} is missing"
    # shellcheck disable=SC2059 # the format is the expectation
    if ! cmp -s "$file" <(printf "$format"); then
        echo "expected:" >&2
        # shellcheck disable=SC2059
        printf "$format" | od -c >&2
        echo "found:" >&2
        od -c "$file" >&2
        fail "${file#"$work"/} does not hold the expected bytes"
    fi
}

# The names in DIRECTORY, dot files too, separated by blanks.
names_in() {
    local entry names=()
    for entry in "$1"/* "$1"/.[!.]* "$1"/..?*; do
        [ -e "$entry" ] && names+=("${entry##*/}")
    done
    echo "${names[*]}"
}

expect_missing() {
    [ ! -e "$1" ] || fail "${1#"$work"/} is still there"
}

# The pids of the running processes whose parent is PID: the sessions that a
# binkd forks.
children_of() {
    local status key value
    for status in /proc/[0-9]*/status; do
        {
            while read -r key value; do
                if [ "$key" = "PPid:" ]; then
                    [ "$value" = "$1" ] && basename "${status%/status}"
                    break
                fi
            done <"$status"
        } 2>/dev/null || true
    done
}

# Stops a binkd this script started, and the sessions it forked, by pid;
# the sessions first, so that binkd itself reaps them. Fails when one of them
# is still running after all.
stop_binkd() {
    local pid=$1 sessions
    running "$pid" || return 0
    read -r -a sessions <<<"$(children_of "$pid" | tr '\n' ' ')"
    terminate ${sessions[@]+"${sessions[@]}"}
    terminate "$pid"
    wait "$pid" 2>/dev/null || true
    forget "$pid"
    ! running_any "$pid" ${sessions[@]+"${sessions[@]}"}
}

# Sends TERM to the processes, and KILL to those that run on for long.
terminate() {
    [ $# -gt 0 ] || return 0
    kill -TERM "$@" 2>/dev/null || true
    local until=$((SECONDS + 3))
    while ((SECONDS < until)) && running_any "$@"; do
        sleep 0.05
    done
    local pid
    for pid; do
        running "$pid" && kill -KILL "$pid" 2>/dev/null
    done
    return 0
}

# Takes a reaped binkd off the list, so that its pid, free again, is never
# signalled.
forget() {
    local pid kept=()
    for pid in ${started[@]+"${started[@]}"}; do
        [ "$pid" = "$1" ] || kept+=("$pid")
    done
    started=(${kept[@]+"${kept[@]}"})
}

running_any() {
    local pid
    for pid; do running "$pid" && return 0; done
    return 1
}

show_files() {
    local file
    echo "--- outbound of the station:" >&2
    ls -la "$station/outbound" >&2 || true
    echo "--- inbound of the node:" >&2
    ls -la "$node/inbound" >&2 || true
    # shellcheck disable=SC2068 # the test's patterns are expanded here
    for file in "$work"/repoll.out "$station"/mailer/* "$station"/*.cfg "$station"/*.log \
        "$station"/*.out "$node"/*.cfg "$node"/*.log "$node"/*.out ${shown_too[@]+${shown_too[@]}}; do
        [ -f "$file" ] || continue
        echo "--- ${file#"$work"/}:" >&2
        cat -v "$file" >&2
    done
}

finish() {
    local status=$? pid
    set +e
    for pid in ${started[@]+"${started[@]}"}; do
        stop_binkd "$pid" || echo "binkd $pid would not stop" >&2
    done
    if [ -n "$repoll_pid" ] && running "$repoll_pid"; then
        kill -KILL "$repoll_pid"
        wait "$repoll_pid"
        remove_fake_clock_leftovers "$repoll_pid"
    fi
    if [ "$status" -ne 0 ] && [ -n "$work" ]; then
        show_files
    fi
    [ -n "$work" ] && rm -rf "$work"
    exit "$status"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Fills the @NAME@ placeholders of a configuration template.
render() {
    local template=$1 target=$2 text
    shift 2
    text=$(<"$templates/$template")
    local pair
    for pair; do
        text=${text//"@${pair%%=*}@"/"${pair#*=}"}
    done
    printf '%s\n' "$text" >"$target"
}

# Sets PORT to a port on 127.0.0.1 on which nothing listens, other than the
# ports given. A port taken in the meantime shows when binkd cannot bind it.
pick_port() {
    local attempt candidate taken port
    for attempt in {1..100}; do
        candidate=$((20000 + RANDOM % 40000))
        taken=0
        for port in "$@"; do [ "$port" = "$candidate" ] && taken=1; done
        [ "$taken" -eq 0 ] || continue
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then
            PORT=$candidate
            return 0
        fi
    done
    fail "no free port on 127.0.0.1"
}

# Every component of a path that repoll opens has an 8.3 form.
work=$(mktemp -d /tmp/rpXXXXXX)
readonly station=$work/station node=$work/node
mkdir -p "$station/mailer" "$station/outbound" "$station/inbound" "$node/inbound" "$node/outbound"

# The mailer's configuration, its log and the log of the broken session,
# with DOS line ends and stamped with the fixed clock.
printf 'outbound %s\r\nlogfile %s\r\n' "$station/outbound" "$station/mailer/mailer.log" \
    >"$station/mailer/DURAZA.cfg"
printf '+ 05 Mar 13:58:02 [117] done\r\n' >"$station/mailer/mailer.log"
printf '%s\r\n' \
    "? 05 Mar 14:07:01 [123] session with 2:241/12" \
    "? 05 Mar 14:07:20 [123] Carrier lost (2:241/12.0)" \
    '? 05 Mar 14:07:21 [123] Error receiving C:\IN\NODELIST.ZIP' \
    "+ 05 Mar 14:07:22 [123] done" >"$station/mailer/session.log"

# The node listens; when another program took its port first, binkd cannot
# bind it and ends, and the node starts again on another port.
start_node() {
    local attempt
    for attempt in 1 2 3; do
        pick_port
        node_port=$PORT
        pick_port "$node_port"
        station_port=$PORT
        render node.cfg.in "$node/binkd.cfg" OUTBOUND="$node/outbound" LOG="$node/binkd.log" \
            PORT="$node_port" INBOUND="$node/inbound"
        rm -f "$node/binkd.log"
        env -i PATH=/usr/bin:/bin "$binkd" -s "$node/binkd.cfg" >"$node/binkd.out" 2>&1 &
        node_pid=$!
        started+=("$node_pid")
        wait_until 10 "the node to listen" listening_or_gone
        if has_line "$node/binkd.log" "servmgr listen on 127.0.0.1:$node_port"; then
            return 0
        fi
        wait "$node_pid" || true
        forget "$node_pid"
        echo "attempt $attempt: the node could not listen on port $node_port" >&2
    done
    fail "the node could not listen"
}

listening_or_gone() {
    has_line "$node/binkd.log" "servmgr listen on 127.0.0.1:$node_port" || ended "$node_pid"
}

# Runs the station's binkd client-only until it quits; its log is NAME.log.
call_from_station() {
    local name=$1 pid rc=0
    render station.cfg.in "$station/$name.cfg" OUTBOUND="$station/outbound" \
        LOG="$station/$name.log" PORT="$station_port" INBOUND="$station/inbound" \
        NODEPORT="$node_port"
    env -i PATH=/usr/bin:/bin "$binkd" -p "$station/$name.cfg" >"$station/$name.out" 2>&1 &
    pid=$!
    started+=("$pid")
    wait_until 15 "the station's binkd ($name) to quit" ended "$pid"
    wait "$pid" || rc=$?
    forget "$pid"
    [ "$rc" -eq 0 ] || fail "the station's binkd ($name) ended with $rc"
}

# The fake clock leaves these behind for a process that exec'd or was killed.
remove_fake_clock_leftovers() {
    rm -f "/dev/shm/faketime_shm_$1" "/dev/shm/sem.faketime_sem_$1"
}

# Starts repoll on the session log, at the fixed clock, as the mailer's
# after-session hook would; end_repoll waits for it.
start_repoll() {
    env -i "KVT=$station/mailer" "LD_PRELOAD=$faketime_library" "FAKETIME=$clock.005" \
        "$repoll" "$station/mailer/session.log" >"$work/repoll.out" 2>&1 &
    repoll_pid=$!
}

end_repoll() {
    local rc=0
    wait_until 15 "repoll to end" ended "$repoll_pid"
    wait "$repoll_pid" || rc=$?
    remove_fake_clock_leftovers "$repoll_pid"
    repoll_pid=""
    [ "$rc" -eq 0 ] || fail "repoll ended with $rc"
}

run_repoll() {
    start_repoll
    end_repoll
}
