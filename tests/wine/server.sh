#!/usr/bin/env bash
# Starts the wine server of a prefix for good, with the services that the
# first program of a server starts, or stops them all.
#   server.sh start|stop WINESERVER WINEPREFIX [WINE...]
set -euo pipefail
action=$1
wineserver=$2
export WINEPREFIX=$3
shift 3
case $action in
    # A server already there may be on its way out: a fresh one stays. The
    # services live as long as the server and keep the output they were
    # given: not a test's, which would stay open with them.
    start) "$wineserver" -k 2>/dev/null || true
           "$wineserver" -p </dev/null >/dev/null 2>&1
           "$@" cmd /c exit </dev/null >/dev/null 2>&1 ;;
    stop) "$wineserver" -k 2>/dev/null || true ;;
esac
