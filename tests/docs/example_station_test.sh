#!/usr/bin/env bash
# The README's example station, run twice in a row: each run gives the poll
# files with their exact bytes, the rescan flag and the mailer log line.
set -euo pipefail
run_example=$1
repoll=$2
station=$3

expect_bytes() {
    local file=$1 expected=$2
    if ! cmp -s "$file" <(printf '%b' "$expected"); then
        echo "unexpected bytes in $file:"
        od -c "$file" || true
        exit 1
    fi
}

for run in 1 2; do
    output=$("$run_example" "$repoll" "$station")
    grep -q "Generiere Poll fuer 2:241/12" <<<"$output" || { echo "$output"; exit 1; }
    expect_bytes "$station/OUTBOUND/00F1000C.ILO" '\r\n'
    expect_bytes "$station/OUTBOUND/00F1000C.-00" '\r\n'
    expect_bytes "$station/OUTBOUND/00F1000C.REQ" 'NODELIST.ZIP\r\n'
    expect_bytes "$station/MAILER/KVTSCAN.ALL" ' \r\n'
    last=$(tail -n 1 "$station/MAILER/MAILER.LOG")
    [[ $last =~ ^P\ [0-9]{2}\ [A-Z][a-z]{2}\ [0-9]{2}:[0-9]{2}:[0-9]{2}\ QEV\ \ creating\ poll\ for\ 2:241/12$'\r'$ ]] ||
        { echo "mailer log line: $last"; exit 1; }
    [ "$(ls "$station/OUTBOUND")" = "$(printf '00F1000C.-00\n00F1000C.ILO\n00F1000C.REQ')" ] ||
        { ls -la "$station/OUTBOUND"; exit 1; }
done
