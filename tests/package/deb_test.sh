#!/usr/bin/env bash
# The Debian package, made as a packager makes it and installed as dpkg
# installs it: a release build of the program alone, on a machine as if none
# of the test packages were there, hardened; cpack -G DEB; lintian without an
# error or a warning; dpkg -i into a scratch root with a database of its own
# that knows only the libraries the package may depend on; repoll from that
# root run on the example station; dpkg -r. A second build of the same tree
# gives the same bytes. Then the same build installed with cmake --install,
# where man finds its page, and packaged once more for a maintainer named at
# configure time, who signs the changelog.
#   deb_test.sh CMAKE CPACK LINTIAN MAN SOURCE_DIR SCRATCH_DIR
set -euo pipefail
cmake=$1
cpack=$2
lintian=$3
man=$4
source_dir=$5
scratch=$6
# dpkg wants ldconfig and start-stop-daemon on the PATH, also as a user.
export PATH=/usr/sbin:/sbin:$PATH

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

rm -rf "$scratch"
mkdir -p "$scratch"
build=$scratch/build

# No GoogleTest, no pkg-config (and so no libvterm): the program builds all the same.
PKG_CONFIG_LIBDIR=/nonexistent "$cmake" -S "$source_dir" -B "$build" --no-warn-unused-cli \
    -DREPOLL_TESTS=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON >"$scratch/configure.log" ||
    { cat "$scratch/configure.log"; fail "configuring without the test packages"; }
grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt" ||
    fail "a build that names no type is not the release build"
"$cmake" --build "$build" --target repoll -j 4 >"$scratch/build.log" ||
    { cat "$scratch/build.log"; fail "building without the test packages"; }
# Every source of the program is compiled with -O2, and without -g.
grep '"command"' "$build/compile_commands.json" | grep -v -- ' -O2 ' &&
    fail "a source not compiled with -O2"
grep '"command"' "$build/compile_commands.json" | grep -E -- ' -g( |$)' &&
    fail "a source compiled with debugging information"
# ... and hardened: a guard on the stack and the checked libc calls.
grep '"command"' "$build/compile_commands.json" | grep -v -- ' -fstack-protector-strong ' &&
    fail "a source compiled without -fstack-protector-strong"
grep '"command"' "$build/compile_commands.json" | grep -v -- ' -D_FORTIFY_SOURCE=2 ' &&
    fail "a source compiled without -D_FORTIFY_SOURCE=2"

(cd "$build" && "$cpack" -G DEB >"$scratch/cpack.log") ||
    { cat "$scratch/cpack.log"; fail "cpack -G DEB"; }
# One version: the program's own ("repoll 0.01 beta"), the man page's, and the
# package's with "~" for the blank.
release=$("$build/repoll" --version | sed -n 's/^repoll //p')
[ -n "$release" ] || fail "no version line"
head -n 1 "$source_dir/man/repoll.1" | grep -q -F " \"repoll $release\" " ||
    fail "the man page is not that of repoll $release"
version=${release// /\~}
deb=$build/repoll_${version}_amd64.deb
[ -f "$deb" ] || { ls "$build"; fail "no repoll_${version}_amd64.deb"; }

# The package's own word on itself.
[ "$(dpkg-deb -f "$deb" Package)" = repoll ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
[ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "architecture"
maintainer=$(dpkg-deb -f "$deb" Maintainer)
[ "$maintainer" = "repoll developers <repoll@example.org>" ] || fail "maintainer: $maintainer"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libgcc-s1 libstdc++6; do
    [[ ", $depends" == *", $library (>= "* ]] || fail "Depends lacks $library: $depends"
done
contents=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sort)
expected=$(printf '%s\n' ./usr/bin/repoll ./usr/share/doc/repoll/README.md \
    ./usr/share/doc/repoll/changelog.gz ./usr/share/doc/repoll/copyright \
    ./usr/share/doc/repoll/examples/mailer-loop.sh \
    ./usr/share/doc/repoll/examples/session-stand-in.sh ./usr/share/man/man1/repoll.1.gz | sort)
[ "$contents" = "$expected" ] || fail "package contents: $contents"

# Debian's own checks: not one error or warning. The informational tags are
# shown as well, for whoever reads the log; those of the hardening and of
# unneeded sections must not come back either.
lintian_out=$scratch/lintian.out
lintian_status=0
"$lintian" --display-info --fail-on error,warning "$deb" >"$lintian_out" 2>"$scratch/lintian.err" ||
    lintian_status=$?
cat "$lintian_out"
if [ "$lintian_status" -ne 0 ] || grep -q -E '^[EW]: ' "$lintian_out"; then
    cat "$scratch/lintian.err"
    fail "lintian ends with $lintian_status"
fi
grep -E '^I: [^ ]+ (hardening-|binary-has-unneeded-section)' \
    "$lintian_out" && fail "lintian: a mended informational tag came back"

# Every build of one commit gives the same package: built once more in
# another directory, later, it is the same, byte for byte. Each file in it
# bears the time of the last commit.
again=$scratch/build-again
PKG_CONFIG_LIBDIR=/nonexistent "$cmake" -S "$source_dir" -B "$again" -DREPOLL_TESTS=OFF \
    >>"$scratch/configure.log" || { cat "$scratch/configure.log"; fail "configuring again"; }
"$cmake" --build "$again" --target repoll -j 4 >>"$scratch/build.log" ||
    { cat "$scratch/build.log"; fail "building again"; }
(cd "$again" && "$cpack" -G DEB >"$scratch/cpack-again.log") ||
    { cat "$scratch/cpack-again.log"; fail "cpack -G DEB again"; }
cmp "$deb" "$again/$(basename "$deb")" || fail "two builds of one tree gave other packages"
if git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1; then
    commit_time=$(TZ=UTC date -d "@$(git -C "$source_dir" log -1 --format=%ct)" '+%F %T')
    times=$(dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar -tv --full-time | awk '{print $4, $5}' |
        sort -u)
    [ "$times" = "$commit_time" ] || fail "the package's times, $times, are not the last commit's"
fi

# A database that knows nothing but the three libraries, as this machine has
# them: installing succeeds only if the package depends on no other.
root=$scratch/root
admin=$scratch/dpkg
mkdir -p "$root" "$admin/updates" "$admin/info" "$admin/triggers"
touch "$admin/available"
dpkg-query -s libc6 libgcc-s1 libstdc++6 >"$admin/status"
for package in $(dpkg-query -W -f='${binary:Package}\n' libc6 libgcc-s1 libstdc++6); do
    touch "$admin/info/$package.list"
done
dpkg_here=(dpkg --instdir="$root" --admindir="$admin" --log="$scratch/dpkg.log"
    --force-not-root --no-triggers)
"${dpkg_here[@]}" -i "$deb" >"$scratch/install.log" 2>&1 ||
    { cat "$scratch/install.log"; fail "dpkg -i"; }
[ "$(dpkg-query --admindir="$admin" -W -f='${Status}' repoll)" = "install ok installed" ] ||
    fail "not installed"

installed=$root/usr/bin/repoll
[ -x "$installed" ] || fail "no $installed"
sections=$(readelf -S -W "$installed")
grep -q '\.symtab' <<<"$sections" && fail "the installed binary keeps its symbols"
grep -q -E ' \.(comment|note) ' <<<"$sections" && fail "the installed binary keeps .comment or .note"
readelf -d "$installed" | grep -q -E '\(FLAGS\) +BIND_NOW' || fail "the binary is not bound now"
readelf -l -W "$installed" | grep -q GNU_RELRO || fail "the binary has no read-only relocations"
symbols=$(readelf --dyn-syms -W "$installed")
grep -q ' __stack_chk_fail' <<<"$symbols" || fail "the binary has no stack guard"
grep -q -E ' __[a-z]+_chk' <<<"$symbols" || fail "the binary calls no checked libc function"

# A .gz of Debian's: compressed at most (the extra flags 2), with neither a
# file name (the flags 0) nor a time stamp (four bytes 0).
reproducible_gzip() {
    [[ "$(od -An -tx1 -N9 "$1" | tr -d ' \n')" == 1f8b08000000000002 ]] ||
        fail "$1 is not compressed as gzip -9n compresses"
}
page=$root/usr/share/man/man1/repoll.1.gz
reproducible_gzip "$page"
gzip -dc "$page" | cmp -s - "$source_dir/man/repoll.1" || fail "man page"
changelog=$root/usr/share/doc/repoll/changelog.gz
reproducible_gzip "$changelog"
# The changelog as written, signed by the package's maintainer.
signed_changelog() {
    sed "s/@REPOLL_MAINTAINER@/$1/" "$source_dir/packaging/changelog"
}
gzip -dc "$changelog" | cmp -s - <(signed_changelog "$maintainer") || fail "changelog"
[ "$(gzip -dc "$changelog" | head -n 1)" = "repoll ($version) unstable; urgency=medium" ] ||
    fail "the changelog's newest entry is not that of $version"
copyright=$root/usr/share/doc/repoll/copyright
cmp -s "$copyright" "$source_dir/packaging/copyright" || fail "copyright"
# The licence paragraph of the copyright file (after its last "License:"
# line) is the project's LICENSE after its heading and copyright line, each
# line indented, a blank one written as " .".
tac "$copyright" | sed '/^License: Expat$/q' | tac | tail -n +2 >"$scratch/copyright-licence"
sed -n '5,$p' "$source_dir/LICENSE" | sed 's/^$/./; s/^/ /' | cmp -s - "$scratch/copyright-licence" ||
    fail "the licence of the copyright file is not that of LICENSE"
grep -q -x "Copyright 2026 the repoll developers" "$source_dir/LICENSE" || fail "LICENSE"
cmp -s "$root/usr/share/doc/repoll/README.md" "$source_dir/README.md" || fail "README"
cmp -s "$root/usr/share/doc/repoll/examples/mailer-loop.sh" \
    "$source_dir/example/emulator/mailer-loop.sh" || fail "the emulator loop"

# The installed repoll on the example station.
output=$("$source_dir/scripts/run-example.sh" "$installed" "$scratch/station")
grep -q "Generiere Poll fuer 2:241/12" <<<"$output" || { echo "$output"; fail "no poll"; }
[ "$(od -An -c "$scratch/station/OUTBOUND/00F1000C.ILO" | tr -s ' ')" = " \r \n" ] ||
    fail "flow file"
[ "$(tr -d '\r' <"$scratch/station/OUTBOUND/00F1000C.REQ")" = NODELIST.ZIP ] ||
    fail "request file"

"${dpkg_here[@]}" -r repoll >"$scratch/remove.log" 2>&1 ||
    { cat "$scratch/remove.log"; fail "dpkg -r"; }
left=$(find "$root" -mindepth 1 ! -type d)
[ -z "$left" ] || fail "left after removing: $left"
dpkg-query --admindir="$admin" -W -f='${Status}' repoll 2>/dev/null | grep -q 'ok installed' &&
    fail "still installed after removing"

# Installed without the package, man finds the page where it went.
prefix=$scratch/prefix
"$cmake" --install "$build" --prefix "$prefix" >"$scratch/cmake-install.log" ||
    { cat "$scratch/cmake-install.log"; fail "cmake --install"; }
[ -f "$prefix/share/man/man1/repoll.1.gz" ] || fail "cmake --install: no share/man/man1/repoll.1.gz"
MANWIDTH=80 "$man" -M "$prefix/share/man" repoll 2>/dev/null | grep -q "call a FidoNet node again" ||
    fail "man -M $prefix/share/man repoll"
readelf -S -W "$prefix/bin/repoll" | grep -q -E ' \.(comment|note) ' &&
    fail "cmake --install: the binary keeps .comment or .note"

# Whoever builds the package names its maintainer when configuring.
"$cmake" -S "$source_dir" -B "$build" "-DREPOLL_MAINTAINER=A Sysop <sysop@fido.example.net>" \
    >>"$scratch/configure.log" || { cat "$scratch/configure.log"; fail "configuring a maintainer"; }
(cd "$build" && "$cpack" -G DEB >"$scratch/cpack-maintainer.log") ||
    { cat "$scratch/cpack-maintainer.log"; fail "cpack -G DEB for a maintainer"; }
[ "$(dpkg-deb -f "$deb" Maintainer)" = "A Sysop <sysop@fido.example.net>" ] ||
    fail "the configured maintainer: $(dpkg-deb -f "$deb" Maintainer)"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/repoll/changelog.gz | gzip -dc |
    cmp -s - <(signed_changelog "A Sysop <sysop@fido.example.net>") ||
    fail "the changelog is not signed by the configured maintainer"
echo "repoll_${version}_amd64.deb: Depends: $depends; lintian clean; installed, ran and removed"
