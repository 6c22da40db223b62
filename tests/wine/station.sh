# What the wine tests share, sourced by each: a failure's one line, a Unix
# path as wine's drive Z: names it, a fresh example station, and what a run
# at the fixed clock does to it.

# The clock the fake clock library holds a run at, the minute the example
# station's last session broke off in, and the line a run at that clock
# appends to the mailer log for the poll of 2:241/12.
example_clock="2024-03-05 12:34:56.005"
broke_off="05 Mar 12:34"
poll_line=$'P 05 Mar 12:34:56 QEV  creating poll for 2:241/12\r'

fail() {
    echo "$*" >&2
    exit 1
}

windows_path() {
    printf 'Z:%s' "${1//\//\\}"
}

# make_station STATION SOURCE_DIR NOW: the example station afresh at
# STATION, its last session broken off at NOW ("05 Mar 12:34").
make_station() {
    local station=$1 source_dir=$2 now=$3
    rm -rf "$station"
    mkdir -p "$station"
    cp -R "$source_dir/example/station/." "$station/"
    mkdir -p "$station/OUTBOUND" "$station/INBOUND"
    sed "s/@NOW@/$now/" "$station/BT/BINK.LOG.in" >"$station/BT/BINK.LOG"
    rm "$station/BT/BINK.LOG.in"
}

# fresh_work WORK SOURCE_DIR NOW: WORK emptied, and in it the example station
# afresh, at $station, broken off at NOW.
fresh_work() {
    rm -rf "$1"
    station=$1/station
    make_station "$station" "$2" "$3"
}

# expect_polled STATION: a run polled 2:241/12 for the broken session: the
# outbound holds the poll's files and the request alone, and the mailer log
# the poll line once.
expect_polled() {
    [ "$(ls "$1/OUTBOUND")" = "$(printf '00F1000C.-00\n00F1000C.ILO\n00F1000C.REQ')" ] ||
        fail "outbound: $(ls "$1/OUTBOUND")"
    [ "$(grep -c -x -F "$poll_line" "$1/MAILER/MAILER.LOG")" = 1 ] ||
        fail "not one poll line in the mailer log: $(cat -A "$1/MAILER/MAILER.LOG")"
}
