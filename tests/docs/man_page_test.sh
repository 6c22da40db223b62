#!/usr/bin/env bash
# The man page renders, and neither man nor groff has a word to say about it;
# its synopsis names every way to call the program, and it lists the codes
# of the diagnostics as the program's own.
set -euo pipefail
man=$1
page=$2
warnings=$(MANWIDTH=80 "$man" --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
    echo "man page warnings:"
    echo "$warnings"
    exit 1
fi
text=$(MANWIDTH=80 "$man" -E UTF-8 -l "$page" 2>/dev/null)
fail() {
    echo "FAIL: $*"
    exit 1
}
grep -q "call a FidoNet node again" <<<"$text" || fail "no name line"
synopsis=$(sed -n '/^SYNOPSIS/,/^DESCRIPTION/p' <<<"$text")
for call in "repoll logfile" "repoll --check [logfile]" "repoll --help" "repoll --version"; do
    grep -qF -- "$call" <<<"$synopsis" || fail "the synopsis lacks $call"
done
grep -q "DOS error code" <<<"$text" && fail "the codes are called DOS's"
for code in "52 bad file name or number" "53 file not found" "64 bad file name" \
    "75 path/file access error" "76 path not found"; do
    grep -qF -- "$code" <<<"$text" || fail "the code $code is not listed"
done
grep -q "is reached as FIDONET-.STAT" <<<"$text" && fail "a typed 8.3 form said to reach a long name"
echo "PASS"
