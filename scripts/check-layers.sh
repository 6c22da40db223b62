#!/usr/bin/env bash
# Checks that the #include lines under src/ point only down the layers that
# ARCHITECTURE.md's table gives: a file may include headers of its own folder
# and of folders in lower layers, never of a higher layer and never of another
# folder in its own layer. Prints every include that breaks this, with its
# file and line, and fails when there is one. A file named for a host's side
# (_posix or _win32) stands in src/platform/, the only code that sees the
# host: the build takes such a file on its host alone, so one anywhere else
# would be built on that host only.
#   scripts/check-layers.sh [project root, default: this script's project]
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

# The table's rows: "| 4 | `src/logscan/` | ..." gives "logscan 4"; the
# program's own file, `src/main.cpp`, is a layer of its own.
layers=$(sed -n 's/^| *\([0-9][0-9]*\) *| *`src\/\([^`/]*\)\/\{0,1\}` *|.*/\2 \1/p' ARCHITECTURE.md)
if [ -z "$layers" ]; then
    echo "check-layers: ARCHITECTURE.md has no table of layers" >&2
    exit 2
fi

find src -type f \( -name '*.cpp' -o -name '*.h' \) | sort | while read -r file; do
    printf '%s\n' "$file"
done | awk -v layers="$layers" '
    BEGIN {
        n = split(layers, rows, "\n")
        for (i = 1; i <= n; i++) {
            split(rows[i], field, " ")
            layer[field[1]] = field[2]
        }
    }
    # The folder that a path below src/ belongs to: its first component, or
    # the file itself when it stands in src/ directly.
    function unit(path,    parts) {
        split(path, parts, "/")
        return parts[1]
    }
    {
        file = $0
        from = unit(substr(file, 5))
        if (from != "platform" && file ~ /_(posix|win32)\.(cpp|h)$/) {
            printf "%s: is named for a host'"'"'s side, which only src/platform/ has\n", file
            bad = 1
        }
        if (!(from in layer)) {
            printf "%s: its folder %s is not in the table of ARCHITECTURE.md\n", file, from
            bad = 1
            next
        }
        line = 0
        while ((getline text < file) > 0) {
            line++
            if (text !~ /^[ \t]*#[ \t]*include[ \t]*"/) {
                continue
            }
            header = text
            sub(/^[ \t]*#[ \t]*include[ \t]*"/, "", header)
            sub(/".*/, "", header)
            to = unit(header)
            if (to == from) {
                continue
            }
            if (!(to in layer)) {
                printf "%s:%d: includes %s, which is in no layer of ARCHITECTURE.md\n", file, line, header
                bad = 1
            } else if (layer[to] > layer[from]) {
                printf "%s:%d: includes %s, which points up (layer %s includes layer %s)\n", file, line, header, layer[from], layer[to]
                bad = 1
            } else if (layer[to] == layer[from]) {
                printf "%s:%d: includes %s, which points across (%s and %s are both layer %s)\n", file, line, header, from, to, layer[from]
                bad = 1
            }
        }
        close(file)
    }
    END { exit bad }
'
