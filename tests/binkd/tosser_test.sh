#!/usr/bin/env bash
# A real tosser shares the outbound with repoll. The station's crashmail
# packs netmail for 2:241/12 (written as packets by crashwrite) with zip into
# the outbound that binkd and repoll use, with a flow file of its own: once
# before repoll runs, then in rounds with repoll at once, each run of either
# keeping off the node while the other's busy flag stands. Every flow entry of
# both stays, no flag is left, and the station's binkd, in one call, sends
# 2:241/12 every bundle and repoll's request.
#
# Usage: tosser_test.sh REPOLL FAKETIME_LIBRARY BINKD CRASHMAIL CRASHWRITE ZIP UNZIP
set -euo pipefail

readonly repoll=$1 faketime_library=$2 binkd=$3 crashmail=$4 crashwrite=$5 zip=$6 unzip=$7
templates=$(cd "$(dirname "$0")" && pwd)
readonly templates

# shellcheck source=loopback.sh
source "$templates/loopback.sh"

readonly rounds=4
readonly ob=$station/outbound tosser=$work/tosser
mkdir -p "$tosser/temp" "$tosser/netmail" "$tosser/new"
render crashmail.prefs.in "$tosser/crashmail.prefs" DIR="$tosser" INBOUND="$station/inbound" \
    OUTBOUND="$ob" ZIP="$zip" UNZIP="$unzip"

# crashwrite and crashmail name the packets they make by the second of the
# clock: a packet that crashmail keeps back for a busy node is overwritten by
# the next one it keeps back in the same second, and that netmail is lost.
# So each of their runs has a second of its own on a fixed clock.
tosser_seconds=0
tosser_env() {
    tosser_seconds=$((tosser_seconds + 1))
    local at
    at=$(printf '2026-03-05 14:%02d:%02d' $((20 + tosser_seconds / 60)) $((tosser_seconds % 60)))
    tosser_env=(env -i PATH=/usr/bin:/bin "LD_PRELOAD=$faketime_library" FAKETIME_DISABLE_SHM=1
        "FAKETIME=$at")
}

# A netmail to the node's sysop with SUBJECT, as a packet in the tosser's
# directory of new mail.
write_netmail() {
    printf 'The netmail "%s" for the node.\r\n' "$1" >"$tosser/text"
    tosser_env
    "${tosser_env[@]}" "$crashwrite" DIR "$tosser/new" FROMNAME "Station Sysop" \
        FROMADDR 2:241/1 TONAME "Node Sysop" TOADDR 2:241/12 SUBJECT "$1" TEXT "$tosser/text" \
        >>"$tosser/crashwrite.out" 2>&1 || fail "crashwrite ended with $?"
}

# crashmail tosses the new mail and packs what it routes to the node; a
# packet it could not add while the node was busy it adds at its next run.
start_tossing() {
    tosser_env
    timeout 10 "${tosser_env[@]}" "$crashmail" SETTINGS "$tosser/crashmail.prefs" \
        TOSSDIR "$tosser/new" NOSECURITY >>"$tosser/crashmail.out" 2>&1 &
    tosser_pid=$!
}

end_tossing() {
    local rc=0
    wait "$tosser_pid" || rc=$?
    [ "$rc" -eq 0 ] || fail "crashmail ended with $rc"
}

# The bundles crashmail's flow file lists, one a line ("^" + the path: sent,
# then deleted), by their names.
bundles() {
    sed -n 's|^\^'"$ob"'/\([0-9a-z]\{8\}\.[a-z]\{2\}[0-9a-z]\)$|\1|p' "$ob/00f1000c.flo"
}

shown_too+=("$tosser/*.out" "$tosser/crashmail.log" "$ob/00f1000c.flo")

start_node

# Before repoll: crashmail packs the first netmail into a bundle, listed in
# its flow file.
write_netmail "before the poll"
start_tossing
end_tossing
[ "$(bundles | wc -l)" = 1 ] || fail "crashmail's flow file lists no bundle"

# Rounds of both at once, either started first.
for ((round = 1; round <= rounds; round++)); do
    write_netmail "round $round"
    # Without the record of the round before, repoll answers the same broken
    # call again and takes the node's flag in every round.
    rm -f "$station/mailer/REPOLL.DAT"
    if ((round % 2)); then
        start_tossing
        start_repoll
    else
        start_repoll
        start_tossing
    fi
    end_repoll
    end_tossing
    [ -z "$(find "$ob" -iname '*.bsy')" ] || fail "a busy flag is left after round $round"
done
# What waited for the node goes into the outbound now.
start_tossing
end_tossing
deferred=$(grep -c "^Cannot add .* to outbound, node is busy" "$tosser/crashmail.out" || true)
echo "crashmail kept a packet back for the busy node $deferred times"

# Every flow entry of both stays: repoll's flow file, companion file and
# request, one poll line a round; crashmail's flow file lists every bundle
# it made, each once, and each bundle is there.
expect_bytes "$ob/00F1000C.ILO" '\r\n'
expect_bytes "$ob/00F1000C.-00" '\r\n'
expect_bytes "$ob/00F1000C.REQ" 'NODELIST.ZIP\r\n'
expect_bytes "$station/mailer/KVTSCAN.ALL" ' \r\n'
mailer_log='+ 05 Mar 13:58:02 [117] done\r\n'
for ((round = 1; round <= rounds; round++)); do
    mailer_log+='P 05 Mar 14:07:33 QEV  creating poll for 2:241/12\r\n'
done
expect_bytes "$station/mailer/mailer.log" "$mailer_log"
mapfile -t listed < <(bundles)
[ "$(wc -l <"$ob/00f1000c.flo")" = "${#listed[@]}" ] || fail "crashmail's flow file holds other lines"
[ "$(printf '%s\n' "${listed[@]}" | sort -u | wc -l)" = "${#listed[@]}" ] ||
    fail "a bundle is listed twice"
mkdir "$work/sent"
for bundle in "${listed[@]}"; do
    [ -f "$ob/$bundle" ] || fail "the bundle $bundle is missing"
    cp "$ob/$bundle" "$work/sent/"
done
[ -z "$(find "$ob" -iname '*.bsy')" ] || fail "a busy flag is left"

# binkd's one call sends every bundle and the request, and removes them and
# both flow files; the companion file stays.
call_from_station tosser
expect_line "$station/tosser.log" "call to 2:241/12@fidonet"
expect_line "$station/tosser.log" "sent: $ob/00F1000C.REQ (14,"
for bundle in "${listed[@]}"; do
    expect_line "$station/tosser.log" "sent: $ob/$bundle ("
done
expect_line "$station/tosser.log" "done (to 2:241/12@fidonet, OK, S/R: $((${#listed[@]} + 1))/0 ("
for file in 00F1000C.ILO 00f1000c.flo 00F1000C.REQ "${listed[@]}"; do
    expect_missing "$ob/$file"
done
expect_bytes "$ob/00F1000C.-00" '\r\n'

# The node has every bundle as it was sent, every netmail in them, and the
# request.
wait_until 10 "the node to end its session" has_line "$node/binkd.log" "done (from 2:241/1@fidonet, OK"
for bundle in "${listed[@]}"; do
    cmp -s "$node/inbound/$bundle" "$work/sent/$bundle" || fail "the node's copy of $bundle"
done
subjects=("before the poll")
for ((round = 1; round <= rounds; round++)); do
    subjects+=("round $round")
done
for bundle in "${listed[@]}"; do
    "$unzip" -p "$node/inbound/$bundle"
done >"$work/received"
for subject in "${subjects[@]}"; do
    grep -aqF "The netmail \"$subject\" for the node." "$work/received" ||
        fail "the node lacks the netmail \"$subject\""
done
requests=$(cd "$node/inbound" && echo *.req)
[[ $requests =~ ^[0-9a-f]{8}\.req$ ]] || fail "the node's requests: $requests"
expect_bytes "$node/inbound/$requests" 'NODELIST.ZIP\r\n'

stop_binkd "$node_pid" || fail "the node's binkd is still running"
echo "PASS: one binkd call sent crashmail's ${#listed[@]} bundles and repoll's request"
