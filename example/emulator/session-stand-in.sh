#!/bin/sh
# A stand-in for the emulator, to try mailer-loop.sh without a DOS mailer: it
# plays one session of the mailer on the station's drive C, a call to
# 2:241/12 whose carrier drops while NODELIST.ZIP comes in, writes it to the
# session log in the current minute as the mailer would, and ends.
#
#   session-stand-in.sh [STATION]    STATION: the host directory of drive C
#                                    (default: $STATION, else /srv/fido/drive_c)
set -eu
station=${1:-${STATION:-/srv/fido/drive_c}}
log=$station/BT/BINK.LOG

# One entry of the log, in the mailer's layout, with a CR LF line end.
entry() {
    printf '%s %s [%s] %s\r\n' "$1" "$(LC_ALL=C date '+%d %b %H:%M:%S')" "$$" "$2" >>"$log"
}

entry + 'call to 2:241/12@fidonet'
entry + 'connected'
entry '?' 'session with 2:241/12 started'
entry + 'receiving NODELIST.ZIP (183220 byte(s))'
entry '?' 'Carrier lost (2:241/12.0)'
entry '?' 'Error receiving C:\INBOUND\NODELIST.ZIP'
entry + 'done (from 2:241/12@fidonet, failed, S/R: 0/0 (0/0 bytes))'
echo "stand-in mailer: the session with 2:241/12 broke off"
