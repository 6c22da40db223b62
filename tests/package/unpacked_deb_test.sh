#!/usr/bin/env bash
# A build's Debian package as a sysop on its board meets it: made with cpack
# in the build directory, with the package's architecture, lintian without an
# error or a warning, the copyright, changelog and man page of every other
# package, unpacked with dpkg-deb -x into a scratch root; then the README's
# first example, run as written with that root's repoll (under the emulator
# given, with the cross compiler's loader and libraries) and once more with
# the native build's, at one fixed clock, leaves the same files and shows the
# same output.
#   unpacked_deb_test.sh CPACK LINTIAN BUILD_DIR ARCHITECTURE SOURCE_DIR \
#       NATIVE_BUILD_DIR FAKETIME_LIBRARY SCRATCH_DIR [EMULATOR ARGUMENTS...]
# NATIVE_BUILD_DIR holds the native repoll and its compressed documents. The
# emulator's arguments end where the program's path comes; without them the
# package's repoll runs on this machine.
set -euo pipefail
cpack=$1
lintian=$2
build=$3
architecture=$4
source_dir=$5
native_build=$6
faketime_library=$7
scratch=$8
shift 8
emulator=("$@")

source "$(dirname "$0")/beside_native.sh"

scratch=$(fresh_directory "$scratch")

(cd "$build" && "$cpack" -G DEB >"$scratch/cpack.log" 2>&1) ||
    { cat "$scratch/cpack.log"; fail "cpack -G DEB"; }
debs=("$build"/repoll_*_"$architecture".deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "not one repoll_*_$architecture.deb in $build"
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "repoll_${version}_$architecture.deb" ] || fail "the name of $deb"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$architecture" ] || fail "architecture"
[ "$(dpkg-deb -f "$deb" Package)" = repoll ] || fail "package name"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libgcc-s1 libstdc++6; do
    [[ ", $depends," =~ ", $library"( \(>= [^\)]+\))?"," ]] || fail "Depends lacks $library: $depends"
done
[[ "$depends" != *:* && "$depends" != *-cross* ]] || fail "Depends names a cross package: $depends"

lintian_status=0
"$lintian" --display-info --fail-on error,warning "$deb" >"$scratch/lintian.out" \
    2>"$scratch/lintian.err" || lintian_status=$?
cat "$scratch/lintian.out"
if [ "$lintian_status" -ne 0 ] || grep -q -E '^[EW]: ' "$scratch/lintian.out"; then
    cat "$scratch/lintian.err"
    fail "lintian ends with $lintian_status"
fi

root=$scratch/root
dpkg-deb -x "$deb" "$root"
repoll=$root/usr/bin/repoll
[ -x "$repoll" ] || fail "no usr/bin/repoll in the package"
doc=$root/usr/share/doc/repoll
cmp "$doc/copyright" "$source_dir/packaging/copyright" || fail "copyright"
cmp "$doc/changelog.gz" "$native_build/packaging/changelog.gz" || fail "changelog"
cmp "$root/usr/share/man/man1/repoll.1.gz" "$native_build/packaging/repoll.1.gz" || fail "man page"
[ "$(gzip -dc "$doc/changelog.gz" | head -n 1)" = "repoll ($version) unstable; urgency=medium" ] ||
    fail "the changelog's newest entry is not that of $version"

native_repoll=$native_build/repoll
if [ ${#emulator[@]} -gt 0 ]; then
    [ "$(elf_machine "$repoll")" != "$(elf_machine "$native_repoll")" ] ||
        fail "the $architecture package holds a program for this machine"
fi

sweep_clock_leftovers "$scratch"

sed -n '/<!-- the first example/,/<!-- end of the first example -->/p' "$source_dir/README.md" |
    sed -n 's/^       \(.*\)$/\1/p' >"$scratch/example.sh"
[ -s "$scratch/example.sh" ] || fail "no first example in the README"

# Each run in the same home, which its ls shows, then moved aside.
run_example() {
    local name=$1
    mkdir -p "$scratch/home"
    run_noted "$name" "$scratch/$name.out" env -i PATH="$scratch/$name/bin:/usr/bin:/bin" \
        HOME="$scratch/home" LD_PRELOAD="$faketime_library" FAKETIME="$clock.005" \
        bash -e "$scratch/example.sh"
    mv "$scratch/home" "$scratch/$name/home"
}

# The example's commands, repoll among them, at the fixed clock: a stand-in
# for repoll on the PATH starts the real one. The emulator keeps the clock
# library, preloaded into it, out of the program's environment (qemu's -U),
# and makes the program's clock calls through this machine's C library.
mkdir -p "$scratch/native/bin" "$scratch/package/bin"
write_stand_in "$scratch/native/bin/repoll" "$native_repoll"
if [ ${#emulator[@]} -gt 0 ]; then
    emulator[0]=$(command -v "${emulator[0]}")
    write_stand_in "$scratch/package/bin/repoll" "${emulator[0]}" -U LD_PRELOAD \
        "${emulator[@]:1}" "$repoll"
else
    write_stand_in "$scratch/package/bin/repoll" "$repoll"
fi
run_example native
run_example package

expect_native_poll "$scratch/native.out" "$scratch/native/home/fido/MAILER/MAILER.LOG"
expect_as_native "$scratch/native.out" "$scratch/native/home" "$scratch/package.out" \
    "$scratch/package/home" "the package's repoll"
echo "$(basename "$deb"): Depends: $depends; lintian clean; the first example as natively"
