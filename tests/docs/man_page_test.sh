#!/usr/bin/env bash
# The man page renders, and neither man nor groff has a word to say about it.
set -euo pipefail
man=$1
page=$2
warnings=$(MANWIDTH=80 "$man" --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
    echo "man page warnings:"
    echo "$warnings"
    exit 1
fi
MANWIDTH=80 "$man" -E UTF-8 -l "$page" 2>/dev/null | grep -q "call a FidoNet node again"
