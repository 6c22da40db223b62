#!/usr/bin/env bash
# Sets up the example station afresh in STATION_DIR, stamps its log with the
# current minute, runs REPOLL on it as a mailer would after a broken call, and
# shows what the run did.
#   scripts/run-example.sh REPOLL STATION_DIR
set -euo pipefail
repoll=$1
station=$2
source_dir="$(cd "$(dirname "$0")/.." && pwd)"

rm -rf "$station"
mkdir -p "$station"
cp -R "$source_dir/example/station/." "$station/"
mkdir -p "$station/OUTBOUND" "$station/INBOUND"
# The last session of the log broke off in this very minute.
now=$(LC_ALL=C date '+%d %b %H:%M')
sed "s/@NOW@/$now/" "$station/BT/BINK.LOG.in" > "$station/BT/BINK.LOG"
rm "$station/BT/BINK.LOG.in"
station=$(cd "$station" && pwd)

# A file's bytes as a quoted string: CR as \r, LF as \n, others as \xHH.
show_bytes() {
    local text="" byte
    for byte in $(od -An -v -tx1 "$1"); do
        case $byte in
            0d) text+='\r' ;;
            0a) text+='\n' ;;
            5c) text+='\\' ;;
            *) if (( 16#$byte >= 32 && 16#$byte < 127 )); then
                   text+=$(printf "\\x$byte")
               else
                   text+="\\x$byte"
               fi ;;
        esac
    done
    printf '"%s"' "$text"
}

# Drive C of the DOS mailer is the station directory.
env -i REPOLL_DRIVES="C=$station" KVT='C:\MAILER' "$repoll" 'C:\BT\BINK.LOG'

echo
echo "--- the outbound directory C:\\OUTBOUND after the run:"
for file in "$station"/OUTBOUND/*; do
    [ -e "$file" ] || continue
    printf '%-14s %s\n' "$(basename "$file")" "$(show_bytes "$file")"
done
echo "--- the rescan flag C:\\MAILER\\KVTSCAN.ALL:"
printf '%-14s %s\n' KVTSCAN.ALL "$(show_bytes "$station/MAILER/KVTSCAN.ALL")"
echo "--- the last line of the mailer log C:\\MAILER\\MAILER.LOG:"
tail -n 1 "$station/MAILER/MAILER.LOG" | tr -d '\r'
