#!/usr/bin/env bash
# Makes the Debian package in the POSIX build and the zip in the Windows build, and checks what
# a user gets: the .deb's exact contents and fields, lintian's verdict, the binary unpacked from
# it on a pseudo-terminal; the zip's exact contents, and the exe taken out of it checked and run
# under emulation. Nothing is installed into the machine. Used by scripts/run-tests.
#   check_packages.sh POSIX_BUILD WINDOWS_BUILD
set -euo pipefail
usage="usage: check_packages.sh POSIX_BUILD WINDOWS_BUILD"
build=${1:?$usage}
build_windows=${2:?$usage}
tests=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$tests")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
[ -n "$version" ] || fail "no CPACK_PACKAGE_VERSION in $build/CPackConfig.cmake"

# The Debian package.
arch=$(dpkg --print-architecture)
deb=$build/plovark_${version}_${arch}.deb
rm -f "$deb"
(umask 022 && cd "$build" && cpack -G DEB >"$work/cpack-deb.log" 2>&1) || { cat "$work/cpack-deb.log"; fail "cpack -G DEB"; }
[ -f "$deb" ] || fail "cpack -G DEB made no $(basename "$deb"): $(ls "$build"/*.deb 2>/dev/null)"

contents=$(dpkg-deb --contents "$deb" | awk '{print $1, $2, $6}')
expected="drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/plovark
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/plovark/
-rw-r--r-- root/root ./usr/share/doc/plovark/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/plovark/copyright
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/plovark.1.gz"
[ "$(sort <<<"$contents")" = "$(sort <<<"$expected")" ] ||
    fail "$(basename "$deb") holds other files than expected:"$'\n'"$(diff <(sort <<<"$expected") <(sort <<<"$contents"))"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = plovark ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
grep -Eq '^libc6 \(>= [0-9.]+\)' <<<"$(field Depends)" || fail "Depends not computed from the binary: '$(field Depends)'"
grep -Eq '^.+ <[^ @]+@[^ ]+>$' <<<"$(field Maintainer)" || fail "Maintainer: '$(field Maintainer)'"
[ "$(field Description | wc -l)" -ge 3 ] || fail "Description without a long part: $(field Description)"

root=$work/root
dpkg-deb -x "$deb" "$root"
strip=${STRIP:-strip}
"$strip" -o "$work/stripped" "$build/plovark"
[ "$(wc -c <"$root/usr/bin/plovark")" -eq "$(wc -c <"$work/stripped")" ] ||
    fail "usr/bin/plovark is $(wc -c <"$root/usr/bin/plovark") bytes, stripped it is $(wc -c <"$work/stripped")"
gzip -dc "$root/usr/share/man/man1/plovark.1.gz" | sed -n '1{p;q;}' | grep -qF "\"plovark $version\"" ||
    fail "the manual page's header does not name $version"
head -n 1 "$root/usr/share/doc/plovark/copyright" |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "usr/share/doc/plovark/copyright is not in the machine-readable format"
"$build/tests/pty_smoke" "$root/usr/bin/plovark" || fail "the packaged usr/bin/plovark"

# lintian: no error; a warning fails too unless doc/building.md names its tag (with the reason).
# Its exit status is 1 when it reports an error, above 1 when it could not check the package.
lintian_status=0
lintian --pedantic --display-info "$deb" >"$work/lintian.log" 2>&1 || lintian_status=$?
grep -v '^running with root privileges' "$work/lintian.log" | sed 's/^/lintian: /'
[ "$lintian_status" -le 1 ] || fail "lintian could not check $(basename "$deb") (exit status $lintian_status)"
! grep -q '^E: ' "$work/lintian.log" || fail "lintian reports errors"
while read -r tag; do
    grep -qF "\`$tag\`" "$source_dir/doc/building.md" || fail "lintian warns $tag, which doc/building.md does not name"
done < <(sed -n 's/^W: [^ ]*: \([^ ]*\).*/\1/p' "$work/lintian.log")
echo "PASS: $(basename "$deb"): the files, fields and binary as expected; lintian: no error, no unnamed warning"

# The Windows zip.
zip=$build_windows/plovark-${version}-win32.zip
rm -f "$zip"
(umask 022 && cd "$build_windows" && cpack -G ZIP >"$work/cpack-zip.log" 2>&1) || { cat "$work/cpack-zip.log"; fail "cpack -G ZIP"; }
[ -f "$zip" ] || fail "cpack -G ZIP made no $(basename "$zip"): $(ls "$build_windows"/*.zip 2>/dev/null)"
[ "$(unzip -Z1 "$zip" | sort | tr '\n' ' ')" = "LICENSE README.md plovark.exe " ] ||
    fail "$(basename "$zip") holds $(unzip -Z1 "$zip" | tr '\n' ' '), not LICENSE README.md plovark.exe"
unzip -q "$zip" -d "$work/zip"
for text in LICENSE README.md; do
    cmp -s "$work/zip/$text" "$source_dir/$text" || fail "the zip's $text is not the source's"
done
dlls=$(i686-w64-mingw32-objdump -p "$work/zip/plovark.exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort -f | tr "\n" " " | sed "s/ $//")
[ "$dlls" = "KERNEL32.dll msvcrt.dll" ] || fail "the zip's plovark.exe imports $dlls, not KERNEL32.dll msvcrt.dll alone"
"$tests/check_windows_exe.sh" "$work/zip/plovark.exe" || fail "the zip's plovark.exe"
/usr/bin/python3 "$tests/windows/emulate_exe.py" "$work/zip/plovark.exe" "$tests/key_cases.txt" ||
    fail "the zip's plovark.exe under emulation"
echo "PASS: $(basename "$zip"): LICENSE, README.md and plovark.exe, which imports only $dlls and runs under emulation"
