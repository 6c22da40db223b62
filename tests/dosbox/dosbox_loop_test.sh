#!/usr/bin/env bash
# The README's loop around a DOS mailer, with a real DOSBox, headless. A DOS
# batch file plays the mailer's session: it appends the entries of a call that
# broke off to C:\BT\BINK.LOG, each stamped with the DOS clock by DOSCLK.COM,
# and the emulator ends. example/emulator/mailer-loop.sh runs two such
# sessions, and repoll after each polls for its break once; then a DOSBox run
# looks at the outbound with DIR and TYPE. A busy flag written from DOS keeps repoll from the node;
# a DOSBox started just before midnight stamps a session after it with the
# old date and hour 24, and repoll after it polls; a mistyped outbound is
# told on standard error.
#   dosbox_loop_test.sh REPOLL SOURCE_DIR SCRATCH_DIR DOSCLK_COM DOSBOX
set -euo pipefail
readonly repoll=$1 source_dir=$2 scratch=$3 dosclk=$4 dosbox=$5
readonly loop=$source_dir/example/emulator/mailer-loop.sh
# No start of the emulator takes longer than this many seconds.
readonly dosbox_seconds=20

fail() {
    echo "FAIL: $*" >&2
    for file in "$scratch"/loop.out "$scratch"/loop.err "$drive_c"/BT/BINK.LOG \
        "$drive_c"/MAILER/MAILER.LOG "$drive_c"/SEEN.TXT "$scratch"/dosbox.out; do
        [ -f "$file" ] && { echo "--- ${file#"$scratch"/}:" >&2; cat -A "$file" >&2; }
    done
    ls -la "$drive_c/OUTBOUND" >&2 || true
    exit 1
}

# FILE holds exactly the bytes that the printf FORMAT gives.
expect_bytes() {
    local file=$1 format=$2
    [ -f "$file" ] || fail "${file#"$drive_c"/} is missing"
    # shellcheck disable=SC2059 # the format is the expectation
    cmp -s "$file" <(printf "$format") || { od -c "$file" >&2 || true; fail "bytes of ${file#"$drive_c"/}"; }
}

# The number of lines of FILE that match the extended regular expression.
count_lines() {
    grep -cE -- "$2" "$1" || true
}

# A TZ whose local time is the given time of day now: DOSBox starts its DOS
# clock from the host's local time, and repoll reads the same.
tz_at() {
    local target=$(($1)) now offset sign=-
    now=$(($(date -u +%s) % 86400))
    offset=$(((target - now + 86400) % 86400))
    ((offset > 43200)) && offset=$((offset - 86400))
    # POSIX counts the offset west of UTC: local time is UTC minus it.
    ((offset < 0)) && sign=+ && offset=$((-offset))
    printf 'DOS%s%02d:%02d:%02d' "$sign" $((offset / 3600)) $((offset % 3600 / 60)) $((offset % 60))
}

# The DOS side: drive C is the example station with DOSCLK.COM in C:\BIN;
# a DOS text file has CR LF line ends.
rm -rf "$scratch"
drive_c=$scratch/drive_c
mkdir -p "$drive_c" "$scratch/home"
cp -R "$source_dir/example/station/." "$drive_c/"
mkdir -p "$drive_c/OUTBOUND" "$drive_c/INBOUND" "$drive_c/BIN"
cp "$dosclk" "$drive_c/BIN/DOSCLK.COM"
head -n 3 "$drive_c/BT/BINK.LOG.in" >"$drive_c/BT/OLD.LOG"
rm "$drive_c/BT/BINK.LOG.in"
cp "$drive_c/BT/OLD.LOG" "$drive_c/BT/BINK.LOG"
mailer_log_before=$(cat "$drive_c/MAILER/MAILER.LOG")

dos_file() {
    local file=$1
    shift
    printf '%s\r\n' "$@" >"$file"
}

# The batch file that plays one session: each ENTRY, "mark text", is
# appended to the log with the DOS clock's stamp; "WAIT" waits until the DOS
# clock's hour is 24, and "DOS command" is that command.
session() {
    local lines=("@ECHO OFF") entry
    for entry; do
        case $entry in
            WAIT) lines+=(":WAIT" "C:\\BIN\\DOSCLK >NUL" "IF NOT ERRORLEVEL 24 GOTO WAIT") ;;
            "DOS "*) lines+=("${entry#DOS }") ;;
            *) lines+=("C:\\BIN\\DOSCLK $entry >> C:\\BT\\BINK.LOG") ;;
        esac
    done
    dos_file "$drive_c/MAILER/SESSION.BAT" "${lines[@]}"
}

# A DOSBox configuration that runs the COMMANDS on drive C and ends.
conf() {
    local name=$1
    shift
    printf '%s\n' "[sdl]" "output=surface" "[mixer]" "nosound=true" "[cpu]" "cycles=max" \
        "[autoexec]" "mount c \"$drive_c\"" "c:" "$@" "exit" >"$scratch/$name.conf"
}
conf session 'call C:\MAILER\SESSION.BAT'

readonly broken_call=(
    "+ call to 2:241/12@fidonet"
    "? session with 2:241/12 started"
    "+ receiving NODELIST.ZIP (183220 byte(s))"
    "? Carrier lost (2:241/12.0)"
    '? Error receiving C:\INBOUND\NODELIST.ZIP'
    "+ done (from 2:241/12@fidonet, failed, S/R: 0/0 (0/0 bytes))"
)

# Nothing of the caller's environment but the PATH; the emulator's own lines
# go to a file, so that the loop's standard error is repoll's. A start that
# does not end in time is ended and told.
emulator="timeout $dosbox_seconds $dosbox -conf $scratch/session.conf -noconsole >>$scratch/dosbox.out 2>&1 || echo \"dosbox ended with \$?\" >>$scratch/dosbox.failed"
run_loop() {
    local tz=$1 station=$2 sessions=$3
    env -i PATH="$PATH" HOME="$scratch/home" TZ="$tz" SDL_VIDEODRIVER=dummy \
        SDL_AUDIODRIVER=dummy STATION="$station" EMULATOR="$emulator" REPOLL="$repoll" \
        "$loop" "$sessions" >"$scratch/loop.out" 2>"$scratch/loop.err" ||
        fail "the loop ended with $?"
    [ ! -e "$scratch/dosbox.failed" ] || fail "$(cat "$scratch/dosbox.failed")"
}

# A DOSBox run outside the loop.
run_dosbox() {
    local tz=$1 name=$2
    env -i PATH="$PATH" HOME="$scratch/home" TZ="$tz" SDL_VIDEODRIVER=dummy \
        SDL_AUDIODRIVER=dummy timeout "$dosbox_seconds" "$dosbox" -conf "$scratch/$name.conf" \
        -noconsole >>"$scratch/dosbox.out" 2>&1 || fail "dosbox ($name) ended with $?"
}

noon=$(tz_at 12*3600)
readonly noon
stamp='[0-9]{2} [A-Z][a-z]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}'
today=$(TZ=$noon LC_ALL=C date '+%d %b')

# Two sessions through the loop, each breaking off; repoll after each polls
# once for its break, the second passing over the first session, which the
# first run answered: two polls in all, one request line.
session "${broken_call[@]}"
run_loop "$noon" "$drive_c" 2
[ ! -s "$scratch/loop.err" ] || fail "standard error of two good runs"
[ "$(count_lines "$scratch/loop.out" $'^Generiere Poll fuer 2:241/12\r$')" = 2 ] || fail "one poll per break"
[ "$(count_lines "$drive_c/BT/BINK.LOG" "^\\? $today [0-9:]{8} Carrier lost \\(2:241/12\\.0\\)"$'\r$')" = 2 ] ||
    fail "two entries of the DOS clock's date in the session log"
[ "$(count_lines "$drive_c/BT/BINK.LOG" "^[-+?] $stamp [^ ]"$'.*[^ ]\r$')" = 15 ] ||
    fail "the session log's entries"
[ "$(head -n 2 "$drive_c/MAILER/MAILER.LOG")" = "$mailer_log_before" ] || fail "the old mailer log"
[ "$(count_lines "$drive_c/MAILER/MAILER.LOG" "^P $today [0-9:]{8} QEV  creating poll for 2:241/12"$'\r$')" = 2 ] ||
    fail "two poll lines"
expect_bytes "$drive_c/OUTBOUND/00F1000C.ILO" '\r\n'
expect_bytes "$drive_c/OUTBOUND/00F1000C.-00" '\r\n'
expect_bytes "$drive_c/OUTBOUND/00F1000C.REQ" 'NODELIST.ZIP\r\n'
expect_bytes "$drive_c/MAILER/KVTSCAN.ALL" ' \r\n'
# repoll gave back every busy flag it took.
outbound=$(cd "$drive_c/OUTBOUND" && echo *)
[ "$outbound" = "00F1000C.-00 00F1000C.ILO 00F1000C.REQ" ] || fail "the outbound holds $outbound"

# What DOS sees of them: the names and sizes DIR lists, and what TYPE shows.
conf look 'DIR C:\OUTBOUND > C:\SEEN.TXT' 'TYPE C:\OUTBOUND\00F1000C.REQ >> C:\SEEN.TXT' \
    'TYPE C:\MAILER\KVTSCAN.ALL >> C:\SEEN.TXT'
run_dosbox "$noon" look
seen=$(tr -d '\r' <"$drive_c/SEEN.TXT" | awk '$4 ~ /^[0-9]+-[0-9]+-[0-9]+$/ { print $1 "." $2, $3 }' | sort)
[ "$seen" = $'00F1000C.-00 2\n00F1000C.ILO 2\n00F1000C.REQ 14' ] || fail "DIR lists: $seen"
[ "$(tail -n 2 "$drive_c/SEEN.TXT")" = $'NODELIST.ZIP\r\n \r' ] || fail "TYPE shows"

# A flag written from DOS keeps repoll from the node: it waits its 10 seconds,
# then neither polls nor asks for the file, and says so in the mailer log.
cp "$drive_c/BT/OLD.LOG" "$drive_c/BT/BINK.LOG"
session 'DOS ECHO 1 > C:\OUTBOUND\00F1000C.BSY' "${broken_call[@]}"
run_loop "$noon" "$drive_c" 1
flag=$drive_c/OUTBOUND/00F1000C.BSY
[ -f "$flag" ] || fail "DOS wrote no busy flag"
[ "$(count_lines "$scratch/loop.out" $'^Node belegt, kein Poll fuer 2:241/12\r$')" = 1 ] ||
    fail "the node busy line"
[ "$(count_lines "$scratch/loop.out" 'Generiere Poll')" = 0 ] || fail "a poll of a busy node"
[ "$(tail -n 2 "$drive_c/MAILER/MAILER.LOG" | grep -cE "^P $today [0-9:]{8} QEV  node busy, no (poll for 2:241/12|request for NODELIST.ZIP)"$'\r$')" = 2 ] ||
    fail "the busy lines of the mailer log"
expect_bytes "$drive_c/OUTBOUND/00F1000C.REQ" 'NODELIST.ZIP\r\n'
rm "$flag"

# Midnight: a DOSBox started at 23:59:52 waits until its clock has passed
# midnight, and stamps the session after it with the old date and hour 24, as
# DOSBox 0.74 does; repoll, right after it, polls and asks for the file.
rm "$drive_c"/OUTBOUND/*
cp "$drive_c/BT/OLD.LOG" "$drive_c/BT/BINK.LOG"
before_midnight=$(tz_at 86400-8)
readonly before_midnight
old_date=$(TZ=$before_midnight LC_ALL=C date '+%d %b')
new_date=$(TZ=$before_midnight LC_ALL=C date -d '+30 seconds' '+%d %b')
session WAIT "+ call to 2:241/12@fidonet" "? Carrier lost (2:241/12.0)" \
    '? Error receiving C:\INBOUND\NODEDIFF.A65' "+ done"
run_loop "$before_midnight" "$drive_c" 1
[ ! -s "$scratch/loop.err" ] || fail "standard error of the run after midnight"
grep -qE "^\\? $old_date 24:00:[0-9]{2} Carrier lost \\(2:241/12\\.0\\)"$'\r$' "$drive_c/BT/BINK.LOG" ||
    fail "DOSBox's clock did not count on past midnight"
[ "$(count_lines "$scratch/loop.out" $'^Generiere Poll fuer 2:241/12\r$')" = 1 ] ||
    fail "the poll after midnight"
# DOSBox's clock may pass midnight a little before the host's: a run in the
# host's last half second before it reads the clock as 24:00 of the old date,
# as the run's clock rounds it.
tail -n 1 "$drive_c/MAILER/MAILER.LOG" |
    grep -qE "^P ($new_date 00:0[0-9]:[0-9]{2}|$old_date 24:00:00) QEV  creating poll for 2:241/12"$'\r$' ||
    fail "the poll line after midnight"
expect_bytes "$drive_c/OUTBOUND/00F1000C.ILO" '\r\n'
expect_bytes "$drive_c/OUTBOUND/00F1000C.-00" '\r\n'
expect_bytes "$drive_c/OUTBOUND/00F1000C.REQ" 'NODEDIFF.A65\r\n'

# A mistyped outbound: the session goes on as ever, the mailer log gets no
# poll line for files that are not there but the line of the poll that
# failed, and repoll's one line on standard error names the directory it did
# not find and where its name came from.
sed -i 's/^outbound C:\\OUTBOUND/outbound C:\\OUTBOND/' "$drive_c/MAILER/DURAZA.cfg"
session "${broken_call[@]}"
cp "$drive_c/MAILER/MAILER.LOG" "$scratch/mailer-log-before"
run_loop "$noon" "$drive_c" 1
head -c "$(stat -c %s "$scratch/mailer-log-before")" "$drive_c/MAILER/MAILER.LOG" |
    cmp -s - "$scratch/mailer-log-before" || fail "the mailer log's earlier lines"
tail -n 1 "$drive_c/MAILER/MAILER.LOG" |
    grep -qE "^P [0-9]{2} [A-Z][a-z]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} QEV  poll failed for 2:241/12 \(76\)"$'\r$' ||
    fail "the line of the poll that failed"
[ "$(($(wc -l <"$drive_c/MAILER/MAILER.LOG") - $(wc -l <"$scratch/mailer-log-before")))" = 1 ] ||
    fail "a poll line without its files"
expected="repoll: cannot write C:\\OUTBOND\\00F1000C.ILO ($drive_c/OUTBOND/00F1000C.ILO): path not found (76); the directory comes from the outbound line of C:\\MAILER\\DURAZA.cfg"
[ "$(cat "$scratch/loop.err")" = "$expected" ] || fail "the line on standard error"
echo "PASS: DOSBox $("$dosbox" -version 2>/dev/null | sed -n 's/^DOSBox version \([^,]*\),.*/\1/p')"
