#!/bin/sh
# The host's loop around a DOS mailer that runs in an emulator (DOSBox,
# dosemu2). A DOS batch file cannot start a Linux program, so the emulator is
# left after every session: the mailer exits when its session has ended, the
# batch file that started it ends, and the batch file ends the emulator. The
# loop then runs repoll on the mailer's log with the same DOS paths the mailer
# uses, and starts the emulator for the next session.
#
#   mailer-loop.sh [SESSIONS]      SESSIONS: how many, then stop; none or 0: for ever
#
# From the environment, each with its default:
#   EMULATOR       runs one mailer session and returns when the emulator has
#                  ended                 dosbox -conf /srv/fido/dosbox.conf
#   STATION        the host directory that is the emulator's drive C
#                                        /srv/fido/drive_c
#   REPOLL_DRIVES  the emulator's drives, as repoll is to see them
#                                        C=$STATION
#   KVT, TASK      the mailer directory and task, as the mailer has them
#                                        C:\MAILER, none
#   SESSION_LOG    the mailer's session log, as a DOS path
#                                        C:\BT\BINK.LOG
#   REPOLL         the program           repoll
#
# The emulator and repoll run with the same environment, and so in the same
# time zone: the mailer stamps its log with the emulator's clock, and repoll
# looks for the entries of the host's current and previous minute. What
# repoll cannot do (a path that is wrong, a directory it may not write) it
# says on standard error, one line for the run. Each broken call is answered
# once: the run after it polls the node, and its record in the mailer
# directory (REPOLL.DAT, REPOLL<task>.DAT) keeps the runs after it from
# polling for it again.
set -u

station=${STATION:-/srv/fido/drive_c}
emulator=${EMULATOR:-dosbox -conf /srv/fido/dosbox.conf}
repoll=${REPOLL:-repoll}
session_log=${SESSION_LOG:-'C:\BT\BINK.LOG'}
sessions=${1:-0}

REPOLL_DRIVES=${REPOLL_DRIVES:-C=$station}
KVT=${KVT:-'C:\MAILER'}
export REPOLL_DRIVES KVT

count=0
while :; do
    # One session; its end ends the emulator.
    eval "$emulator"
    "$repoll" "$session_log"
    count=$((count + 1))
    if [ "$sessions" -gt 0 ] && [ "$count" -ge "$sessions" ]; then
        break
    fi
done
