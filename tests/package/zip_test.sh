#!/usr/bin/env bash
# The Windows build's ZIP, made with cpack in the build directory, as a
# Windows sysop unpacks it: one folder named after the release, holding
# repoll.exe, the README and the licence with CR LF line ends (the texts of
# the tree, line for line), and the batch loop.
#   zip_test.sh CPACK BUILD_DIR SOURCE_DIR SCRATCH_DIR
set -euo pipefail
cpack=$1
build=$2
source_dir=$3
scratch=$4

fail() {
    echo "FAIL: $*"
    exit 1
}

rm -rf "$scratch"
mkdir -p "$scratch"
(cd "$build" && "$cpack" -G ZIP >"$scratch/cpack.log" 2>&1) ||
    { cat "$scratch/cpack.log"; fail "cpack -G ZIP"; }
zips=("$build"/repoll-*-win64.zip)
[ ${#zips[@]} -eq 1 ] && [ -f "${zips[0]}" ] || fail "not one repoll-*-win64.zip in $build"
zip=${zips[0]}
folder=$(basename "$zip" .zip)
[ "$folder" = repoll-0.01-beta-win64 ] || fail "the ZIP's name: $folder"

listed=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
expected=$(printf "$folder/%s\n" LICENSE README.md mailer-loop.bat repoll.exe | sort)
[ "$listed" = "$expected" ] || fail "the ZIP holds: $listed"

unzip -q "$zip" -d "$scratch"
for text in README.md LICENSE; do
    # The tree's text, each of its LF line ends made CR LF, and nothing else.
    sed 's/$/\r/' "$source_dir/$text" | cmp -s - "$scratch/$folder/$text" ||
        fail "$text in the ZIP is not the tree's with CR LF line ends"
done
cmp -s "$source_dir/example/emulator/mailer-loop.bat" "$scratch/$folder/mailer-loop.bat" ||
    fail "mailer-loop.bat"
echo "$(basename "$zip"): repoll.exe, README.md and LICENSE with CR LF, mailer-loop.bat"
