#!/usr/bin/env bash
# A real mailer acts on the files repoll writes. A station whose log shows a
# broken session with 2:241/12 and a broken-off NODELIST.ZIP gets repoll's
# poll and request; then the station's binkd, run client-only, calls the node
# 2:241/12 (a second binkd listening on loopback), sends it the request and
# removes the flow file. As controls, the same station calls nobody without
# repoll's files, nor with them when only the flow file is missing, nor while
# a busy flag of the form repoll writes stands beside them: repoll leaves
# none behind.
#
# Usage: poll_test.sh REPOLL FAKETIME_LIBRARY BINKD
set -euo pipefail

readonly repoll=$1 faketime_library=$2 binkd=$3
templates=$(cd "$(dirname "$0")" && pwd)
readonly templates

# shellcheck source=loopback.sh
source "$templates/loopback.sh"

start_node

# Control: with an empty outbound the station has nobody to call.
call_from_station empty
expect_line "$station/empty.log" "the queue is empty, quitting..."
expect_no_line "$station/empty.log" "call to"
expect_no_line "$node/binkd.log" "incoming from"

run_repoll
ob=$station/outbound
expect_bytes "$ob/00F1000C.ILO" '\r\n'
expect_bytes "$ob/00F1000C.-00" '\r\n'
expect_bytes "$ob/00F1000C.REQ" 'NODELIST.ZIP\r\n'
expect_bytes "$station/mailer/mailer.log" \
    '+ 05 Mar 13:58:02 [117] done\r\nP 05 Mar 14:07:33 QEV  creating poll for 2:241/12\r\n'
expect_bytes "$station/mailer/KVTSCAN.ALL" ' \r\n'

# repoll gave back the busy flag it held while it wrote the node's files.
[ "$(names_in "$ob")" = "00F1000C.-00 00F1000C.ILO 00F1000C.REQ" ] ||
    fail "the station's outbound holds: $(names_in "$ob")"

# A busy flag of the form repoll writes (lower case, a process id) keeps
# binkd from calling the node: a flag left behind would stop its calls.
printf '%s\n' "$$" >"$ob/00f1000c.bsy"
call_from_station busy
rm "$ob/00f1000c.bsy"
expect_line "$station/busy.log" "the queue is empty, quitting..."
expect_no_line "$station/busy.log" "call to"
expect_no_line "$node/binkd.log" "incoming from"
expect_bytes "$ob/00F1000C.ILO" '\r\n'

# Control: repoll's files without the flow file. binkd keeps the request
# for the node's next session and does not call for it.
mv "$ob/00F1000C.ILO" "$station/flow.ilo"
call_from_station request-only
mv "$station/flow.ilo" "$ob/00F1000C.ILO"
expect_no_line "$station/request-only.log" "call to"
expect_no_line "$node/binkd.log" "incoming from"
expect_bytes "$ob/00F1000C.REQ" 'NODELIST.ZIP\r\n'

# The poll: the station calls 2:241/12 for the flow file, sends the request,
# and removes both; the companion file is none of binkd's business.
call_from_station poll
expect_line "$station/poll.log" "call to 2:241/12@fidonet"
expect_line "$station/poll.log" "removing flo: $ob/00F1000C.ILO"
expect_line "$station/poll.log" "unlinked \`$ob/00F1000C.ILO'"
expect_line "$station/poll.log" "sent: $ob/00F1000C.REQ (14,"
expect_line "$station/poll.log" "done (to 2:241/12@fidonet, OK, S/R: 1/0 (14/0 bytes))"
expect_missing "$ob/00F1000C.ILO"
expect_missing "$ob/00F1000C.REQ"
expect_bytes "$ob/00F1000C.-00" '\r\n'
[ "$(names_in "$ob")" = "00F1000C.-00" ] || fail "the station's outbound holds: $(names_in "$ob")"

# The node received the request under a name of binkd's own choosing.
wait_until 10 "the node to end its session" has_line "$node/binkd.log" \
    "done (from 2:241/1@fidonet, OK, S/R: 0/1 (0/14 bytes))"
received=$(names_in "$node/inbound")
[[ $received =~ ^[0-9a-f]{8}\.req$ ]] || fail "the node's inbound holds: $received"
expect_bytes "$node/inbound/$received" 'NODELIST.ZIP\r\n'
expect_line "$node/binkd.log" "rcvd: $received (14,"

stop_binkd "$node_pid" || fail "the node's binkd is still running"
echo "PASS: binkd called 2:241/12 for repoll's poll and sent its request"
