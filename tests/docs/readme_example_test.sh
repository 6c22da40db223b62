#!/usr/bin/env bash
# The README's first example, taken out of the README and run as written in a
# home of its own with repoll on the PATH, and the README's sample session log
# scanned at a clock of its minute: each polls 2:241/12 and asks for
# NODELIST.ZIP again. The example's check finds no problem (its return code
# of 1 would end the example) and foresees the poll.
#   readme_example_test.sh README REPOLL FAKETIME_LIBRARY SCRATCH
set -euo pipefail
readme=$1
repoll=$2
faketime=$3
scratch=$4
rm -rf "$scratch"
mkdir -p "$scratch/home" "$scratch/bin"
ln -s "$repoll" "$scratch/bin/repoll"

fail() {
    echo "FAIL: $*"
    exit 1
}

expect_bytes() {
    local file=$1 expected=$2
    cmp -s "$file" <(printf '%b' "$expected") || { od -c "$file" || true; fail "the bytes of $file"; }
}

# The indented lines between the two markers, without their indent.
sed -n '/<!-- the first example/,/<!-- end of the first example -->/p' "$readme" |
    sed -n 's/^       \(.*\)$/\1/p' >"$scratch/example.sh"
[ -s "$scratch/example.sh" ] || fail "no first example in the README"
output=$(env -i PATH="$scratch/bin:/usr/bin:/bin" HOME="$scratch/home" bash -e "$scratch/example.sh")
grep -q "Generiere Poll fuer 2:241/12" <<<"$output" || { echo "$output"; fail "no poll shown"; }
# Its check finds the station set up right, and its log broken in this minute.
grep -q '^problem:' <<<"$output" && { echo "$output"; fail "the check found a problem"; }
grep -q '^ok: it holds an entry of the minutes a run would search now' <<<"$output" ||
    { echo "$output"; fail "the check found no entry of the minutes"; }
grep -qx 'note: a run now would poll 2:241/12' <<<"$output" || { echo "$output"; fail "no poll foreseen"; }
grep -qx '00F1000C.REQ' <<<"$output" || { echo "$output"; fail "what ls shows"; }
fido=$scratch/home/fido
expect_bytes "$fido/OUTBOUND/00F1000C.ILO" '\r\n'
expect_bytes "$fido/OUTBOUND/00F1000C.-00" '\r\n'
expect_bytes "$fido/OUTBOUND/00F1000C.REQ" 'NODELIST.ZIP\r\n'
expect_bytes "$fido/MAILER/KVTSCAN.ALL" ' \r\n'
grep -q $'QEV  creating poll for 2:241/12\r$' "$fido/MAILER/MAILER.LOG" || fail "the poll line"

# The sample log: the indented block after its introduction, CR LF line ends.
station=$scratch/station
mkdir -p "$station/MAILER" "$station/BT" "$station/OUTBOUND"
printf 'outbound C:\\OUTBOUND\r\nlogfile C:\\MAILER\\MAILER.LOG\r\n' >"$station/MAILER/DURAZA.cfg"
sed -n '/^A complete session log/,/^Run at /p' "$readme" | sed -n 's/^    \(.*\)$/\1\r/p' \
    >"$station/BT/BINK.LOG"
[ "$(wc -l <"$station/BT/BINK.LOG")" -gt 5 ] || fail "no sample log in the README"
output=$(env -i PATH=/usr/bin:/bin REPOLL_DRIVES="C=$station" KVT='C:\MAILER' \
    LD_PRELOAD="$faketime" FAKETIME="@2026-03-05 14:07:40" "$repoll" 'C:\BT\BINK.LOG' 2>&1)
grep -q "Generiere Poll fuer 2:241/12" <<<"$output" || { echo "$output"; fail "the sample log"; }
expect_bytes "$station/OUTBOUND/00F1000C.REQ" 'NODELIST.ZIP\r\n'
echo "PASS"
