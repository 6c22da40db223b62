# What the wine tests share, sourced by each: a failure's one line, a Unix
# path as wine's drive Z: names it, and a fresh example station.

fail() {
    echo "$*" >&2
    exit 1
}

windows_path() {
    printf 'Z:%s' "${1//\//\\}"
}

# make_station STATION SOURCE_DIR NOW: the example station afresh at
# STATION, its last session broken off at NOW ("05 Mar 12:34").
make_station() {
    local station=$1 source_dir=$2 now=$3
    rm -rf "$station"
    mkdir -p "$station"
    cp -R "$source_dir/example/station/." "$station/"
    mkdir -p "$station/OUTBOUND" "$station/INBOUND"
    sed "s/@NOW@/$now/" "$station/BT/BINK.LOG.in" >"$station/BT/BINK.LOG"
    rm "$station/BT/BINK.LOG.in"
}
