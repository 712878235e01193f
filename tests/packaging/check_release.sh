#!/usr/bin/env bash
# Checks the downloads scripts/release made, as a user gets them, without installing anything:
# DIST holds the three tarballs, the three .debs, the zip and SHA256SUMS alone, each readable by
# all, and BUILDINFO beside it names the tools' versions; the sums cover every other file and
# check one file downloaded alone; every file in every archive has its mode (0755 folders and
# program, 0644 texts), owner 0 and, when SOURCE_DATE_EPOCH is set, that time; the texts are the
# source's, the README's links all lead somewhere, the manual names the version. Each static
# program is for its CPU, stripped, the same in its tarball and its .deb, and passes the pty
# smoke test (under qemu-user when foreign, on the oldest CPU it is for). Each .deb has its
# fields (no dependency, a maintainer, the homepage, its issues as Bugs, the Installed-Size of
# its files), the changelog made from CHANGELOG.md, and lintian's approval. The zip's texts end
# their lines CR LF, its manual is not hyphenated, its exe is byte for byte TESTED_EXE, the exe
# the suite checked and ran under emulation.
#   check_release.sh DIST VERSION PTY_SMOKE TESTED_EXE
set -euo pipefail
export LC_ALL=C
usage="usage: check_release.sh DIST VERSION PTY_SMOKE TESTED_EXE"
dist=${1:?$usage}
version=${2:?$usage}
pty_smoke=${3:?$usage}
tested_exe=${4:?$usage}
tests=$(cd "$(dirname "$0")/.." && pwd)
source_dir=$(dirname "$tests")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
[ -f "$tested_exe" ] || fail "no $tested_exe, the exe the suite tests (stage windows_build builds it)"

# Each release target (scripts/targets): its name, Debian's name for its CPU, its CPU as
# check_cross_binary.py and qemu name it, whether it runs here or under qemu, and the CPU qemu
# emulates: for arm the first Raspberry Pi's ARM1176, the oldest the release is for.
targets=($("$source_dir/scripts/targets" name,debian,cpu,runs,qemu_model debian!=))
[ ${#targets[@]} -gt 0 ] || fail "scripts/targets names no released target"
strip=$(command -v llvm-strip || command -v llvm-strip-14) || fail "no llvm-strip (apt-get install llvm)"
homepage=$(sed -n 's/^ *HOMEPAGE_URL "\(.*\)")$/\1/p' "$source_dir/CMakeLists.txt")
[ -n "$homepage" ] || fail "no HOMEPAGE_URL in CMakeLists.txt"
base_url=$homepage/blob/v$version
deb_version=$version-1
stamp=""
[ -z "${SOURCE_DATE_EPOCH:-}" ] || stamp=$(TZ=UTC date -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M')
# same_time WHAT TIMES: TIMES (one a line, "YYYY-MM-DD HH:MM") are all SOURCE_DATE_EPOCH's.
same_time() {
    [ -z "$stamp" ] || [ "$(sort -u <<<"$2")" = "$stamp" ] ||
        fail "$1 has times $(sort -u <<<"$2" | tr '\n' ' '), not SOURCE_DATE_EPOCH's $stamp"
}
# same_text WHAT FOLDER: LICENSE and CHANGELOG.md in FOLDER are the source's, its README's links
# all lead somewhere.
same_text() {
    local text
    for text in LICENSE CHANGELOG.md; do
        cmp -s "$2/$text" "$source_dir/$text" || fail "$1's $text is not the source's"
    done
    "$tests/packaging/check_readme_links.py" "$2" "$source_dir" "$base_url" >"$work/links.log" ||
        { cat "$work/links.log"; fail "$1's README.md"; }
}

# The files, and the sums: all of them, and one file downloaded alone, which a changed byte fails.
zip_name=plovark-$version-win32.zip
expected_files="SHA256SUMS $zip_name"
for entry in "${targets[@]}"; do
    IFS=: read -r target arch _ <<<"$entry"
    expected_files+=" plovark-$version-$target.tar.gz plovark_${deb_version}_$arch.deb"
done
expected_files=$(tr ' ' '\n' <<<"$expected_files" | sort | tr '\n' ' ' | sed 's/ $//')
files=$(cd "$dist" && ls | sort | tr '\n' ' ' | sed 's/ $//')
[ "$files" = "$expected_files" ] || fail "$dist holds $files, not $expected_files"
(cd "$dist" && sha256sum --check --strict --quiet SHA256SUMS) || fail "SHA256SUMS does not match the files"
[ "$(cut -d' ' -f3 "$dist/SHA256SUMS" | sort | tr '\n' ' ')" = "$(tr ' ' '\n' <<<"$expected_files" | grep -vx SHA256SUMS | tr '\n' ' ')" ] ||
    fail "SHA256SUMS does not name every other file once: $(cut -d' ' -f3 "$dist/SHA256SUMS" | tr '\n' ' ')"
mkdir "$work/download"
cp "$dist/SHA256SUMS" "$dist/$zip_name" "$work/download/"
(cd "$work/download" && sha256sum --check --ignore-missing --quiet SHA256SUMS) ||
    fail "sha256sum -c --ignore-missing fails beside $zip_name downloaded alone"
printf 'x' >>"$work/download/$zip_name"
! (cd "$work/download" && sha256sum --check --ignore-missing --quiet SHA256SUMS >/dev/null 2>&1) ||
    fail "sha256sum -c --ignore-missing passes a changed $zip_name"
# Readable by all: the downloads 0644, their folder 0755; BUILDINFO beside it names the tools.
[ "$(stat -c %a "$dist")" = 755 ] && [ "$(stat -c %a "$dist"/* | sort -u)" = 644 ] ||
    fail "$dist and its files have modes $(stat -c '%a %n' "$dist" "$dist"/* | tr '\n' ' '), not 755 and 644"
buildinfo=$(dirname "$dist")/BUILDINFO
[ -f "$buildinfo" ] || fail "no BUILDINFO beside $dist"
head -n 1 "$buildinfo" | grep -q "^plovark $version, " || fail "BUILDINFO does not name plovark $version: $(head -n 1 "$buildinfo")"
for tool in zig i686-w64-mingw32-g++ i686-w64-mingw32-ld llvm-strip dpkg-deb tar gzip zip groff mingw-w64-i686-dev liblzma5; do
    [ -n "$(awk -v tool="$tool:" '$1 == tool && NF == 3 && $3 ~ /[0-9]/' "$buildinfo")" ] || fail "BUILDINFO names no version of $tool:"$'\n'"$(cat "$buildinfo")"
done
echo "PASS: $dist: $(wc -l <"$dist/SHA256SUMS") downloads and SHA256SUMS, which names each once, matches them, and checks one downloaded alone; modes 0644 in a 0755 folder; BUILDINFO names the tools' versions"

for entry in "${targets[@]}"; do
    IFS=: read -r target arch cpu runs qemu_model <<<"$entry"
    qemu_cpu=""
    [ "$runs" != qemu ] || qemu_cpu=$cpu
    name=plovark-$version-$target
    tarball=$dist/$name.tar.gz
    gzip -t "$tarball" || fail "$name.tar.gz is no gzip file"
    listing=$(TZ=UTC tar --list --verbose --numeric-owner --full-time -zf "$tarball" | sort -k6)
    expected="drwxr-xr-x 0/0 $name/
-rw-r--r-- 0/0 $name/CHANGELOG.md
-rw-r--r-- 0/0 $name/LICENSE
-rw-r--r-- 0/0 $name/README.md
-rwxr-xr-x 0/0 $name/plovark
-rw-r--r-- 0/0 $name/plovark.1"
    [ "$(awk '{print $1, $2, $6}' <<<"$listing")" = "$expected" ] ||
        fail "$name.tar.gz holds other files than expected:"$'\n'"$(diff <(echo "$expected") <(awk '{print $1, $2, $6}' <<<"$listing"))"
    same_time "$name.tar.gz" "$(awk '{print $4, substr($5, 1, 5)}' <<<"$listing")"
    tar -xzf "$tarball" -C "$work"
    same_text "$name.tar.gz" "$work/$name"
    sed -n '1{p;q;}' "$work/$name/plovark.1" | grep -qF "\"plovark $version\"" ||
        fail "$name's plovark.1 does not name $version in its header"
    program=$work/$name/plovark
    "$tests/packaging/check_cross_binary.py" static-elf "$cpu" "$program" || fail "$name's plovark"
    # Stripping a stripped program changes nothing.
    "$strip" -o "$work/restripped" "$program"
    cmp -s "$work/restripped" "$program" || fail "$name's plovark is not stripped"
    run=$program
    if [ -n "$qemu_cpu" ]; then
        "$tests/end_to_end/qemu_program.sh" "$qemu_cpu" "$program" "$work/$name.qemu" "$qemu_model" || exit 1
        run=$work/$name.qemu
    fi
    "$pty_smoke" "$run" || fail "$name's plovark on a pseudo-terminal${qemu_cpu:+ under qemu-$qemu_cpu-static}"
    echo "PASS: $name.tar.gz: its five files, static and stripped for $cpu, the key table on a pseudo-terminal${qemu_cpu:+ under qemu-user}${qemu_model:+ as $qemu_model}"

    # The .deb of the same program.
    deb=$dist/plovark_${deb_version}_$arch.deb
    debname=$(basename "$deb")
    [ "$(ar t "$deb" | tr '\n' ' ')" = "debian-binary control.tar.xz data.tar.xz " ] ||
        fail "$debname's members are $(ar t "$deb" | tr '\n' ' ')"
    [ "$(ar tv "$deb" | awk '{print $1, $2}' | sort -u)" = "rw-r--r-- 0/0" ] ||
        fail "$debname's members have modes and owners $(ar tv "$deb" | awk '{print $1, $2}' | sort -u | tr '\n' ' ')"
    listing=$(dpkg-deb --contents "$deb")
    expected="drwxr-xr-x root/root ./
drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/plovark
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/plovark/
-rw-r--r-- root/root ./usr/share/doc/plovark/changelog.Debian.gz
-rw-r--r-- root/root ./usr/share/doc/plovark/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/plovark/copyright
drwxr-xr-x root/root ./usr/share/lintian/
drwxr-xr-x root/root ./usr/share/lintian/overrides/
-rw-r--r-- root/root ./usr/share/lintian/overrides/plovark
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/plovark.1.gz"
    [ "$(awk '{print $1, $2, $6}' <<<"$listing" | sort -k3)" = "$expected" ] ||
        fail "$debname holds other files than expected:"$'\n'"$(diff <(echo "$expected") <(awk '{print $1, $2, $6}' <<<"$listing" | sort -k3))"
    same_time "$debname" "$(awk '{print $4, $5}' <<<"$listing")"
    field() { dpkg-deb --field "$deb" "$1"; }
    [ "$(field Package)" = plovark ] || fail "$debname's Package: $(field Package)"
    [ "$(field Version)" = "$deb_version" ] || fail "$debname's Version: $(field Version)"
    [ "$(field Architecture)" = "$arch" ] || fail "$debname's Architecture: $(field Architecture)"
    for relation in Depends Pre-Depends Recommends; do
        [ -z "$(field $relation)" ] || fail "$debname has $relation: $(field $relation); a static program needs nothing"
    done
    grep -Eq '^[^<>]+ <[^ @<>]+@[^ <>]+\.[a-z]+>$' <<<"$(field Maintainer)" || fail "$debname's Maintainer: '$(field Maintainer)'"
    ! grep -Eqi '@(example\.(org|com|net)|localhost)|invalid' <<<"$(field Maintainer)" ||
        fail "$debname's Maintainer is a placeholder: '$(field Maintainer)'"
    [ "$(field Homepage)" = "$homepage" ] || fail "$debname's Homepage: '$(field Homepage)', not $homepage"
    [ "$(field Bugs)" = "$homepage/issues" ] || fail "$debname's Bugs: '$(field Bugs)', not $homepage/issues"
    # Installed-Size as dpkg-gencontrol reckons it (deb-substvars(5)), from the files the package
    # holds (regular files and folders alone): a file its size in KiB rounded up, a folder 1.
    size=$(awk '$1 ~ /^-/ { kib += int(($3 + 1023) / 1024); next } { kib += 1 } END { print kib }' <<<"$listing")
    [ "$(field Installed-Size)" = "$size" ] ||
        fail "$debname's Installed-Size: $(field Installed-Size), not the $size KiB of its files, each rounded up, and 1 a folder"
    [ "$(field Description | wc -l)" -ge 3 ] || fail "$debname's Description has no long part"
    root=$work/root-$arch
    dpkg-deb -x "$deb" "$root"
    cmp -s "$root/usr/bin/plovark" "$program" || fail "$debname's usr/bin/plovark is not $name.tar.gz's plovark"
    gzip -dc "$root/usr/share/man/man1/plovark.1.gz" | cmp -s - "$work/$name/plovark.1" ||
        fail "$debname's manual page is not $name.tar.gz's plovark.1"
    gzip -dc "$root/usr/share/doc/plovark/changelog.gz" | cmp -s - "$source_dir/CHANGELOG.md" ||
        fail "$debname's changelog.gz is not CHANGELOG.md"
    # The Debian changelog: an entry for each version of CHANGELOG.md, in its order, newest first.
    gzip -dc "$root/usr/share/doc/plovark/changelog.Debian.gz" >"$work/changelog.Debian"
    entries=$(sed -n 's/^plovark (\([^)]*\)-1) unstable; urgency=medium$/\1/p' "$work/changelog.Debian" | tr '\n' ' ')
    versions=$(sed -n 's/^## \([^ ]*\) (.*)$/\1/p' "$source_dir/CHANGELOG.md" | tr '\n' ' ')
    [ "$entries" = "$versions" ] && [ "${entries%% *}" = "$version" ] ||
        fail "$debname's changelog.Debian.gz has entries for $entries, CHANGELOG.md for $versions (newest: $version)"
    [ "$(grep -c '^ -- .* <.*>  [A-Z][a-z][a-z], [0-9][0-9] [A-Z][a-z][a-z] [0-9]\{4\} 00:00:00 +0000$' "$work/changelog.Debian")" -eq "$(wc -w <<<"$versions")" ] ||
        fail "$debname's changelog.Debian.gz does not end each entry with a maintainer and a date"
    head -n 1 "$root/usr/share/doc/plovark/copyright" |
        grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        fail "$debname's copyright is not in the machine-readable format"
    # lintian: no error; a warning fails too unless doc/building.md names its tag (with the reason).
    # Its exit status is 1 when it reports an error, above 1 when it could not check the package.
    lintian_status=0
    lintian --pedantic --display-info "$deb" >"$work/lintian.log" 2>&1 || lintian_status=$?
    grep -v '^running with root privileges' "$work/lintian.log" | sed 's/^/lintian: /' || true
    [ "$lintian_status" -le 1 ] || fail "lintian could not check $debname (exit status $lintian_status)"
    ! grep -q '^E: ' "$work/lintian.log" || fail "lintian reports errors in $debname"
    while read -r tag; do
        grep -qF "\`$tag\`" "$source_dir/doc/building.md" || fail "lintian warns $tag, which doc/building.md does not name"
    done < <(sed -n 's/^W: [^ ]*: \([^ ]*\).*/\1/p' "$work/lintian.log")
    echo "PASS: $debname: its files, modes and fields, no dependency, $name.tar.gz's program and manual, the changelog of CHANGELOG.md; lintian: no error, no unnamed warning"
done

# The Windows zip.
zip=$dist/$zip_name
listing=$(TZ=UTC unzip -Z -T "$zip" | grep '^[-d]')
contents=$(awk '{print $1, $NF}' <<<"$listing")
expected="-rw-r--r-- CHANGELOG.md
-rw-r--r-- LICENSE
-rw-r--r-- README.md
-rwxr-xr-x plovark.exe
-rw-r--r-- plovark.txt"
[ "$contents" = "$expected" ] ||
    fail "$zip_name holds other files than expected:"$'\n'"$(diff <(echo "$expected") <(echo "$contents"))"
same_time "$zip_name" "$(awk '{t = $(NF-1); print substr(t, 1, 4) "-" substr(t, 5, 2) "-" substr(t, 7, 2), substr(t, 10, 2) ":" substr(t, 12, 2)}' <<<"$listing")"
unzip -q "$zip" -d "$work/zip"
# Every text with CR LF line ends, as Windows editors open them; less the CRs, the archives' texts.
mkdir "$work/zip-lf"
for text in README.md CHANGELOG.md LICENSE plovark.txt; do
    [ "$(grep -c $'\r$' "$work/zip/$text")" -eq "$(wc -l <"$work/zip/$text")" ] ||
        fail "the zip's $text has lines not ended CR LF"
    tr -d '\r' <"$work/zip/$text" >"$work/zip-lf/$text"
done
same_text "$zip_name" "$work/zip-lf"
cmp -s "$work/zip/plovark.exe" "$tested_exe" ||
    fail "the zip's plovark.exe is not $tested_exe, the exe the suite tested: $(cmp "$work/zip/plovark.exe" "$tested_exe" | head -n 1)"
"$tests/windows/check_windows_exe.sh" "$work/zip/plovark.exe" || fail "the zip's plovark.exe"
# The manual as Windows editors open it: UTF-8 with a byte order mark, every line ended CR LF.
manual=$work/zip/plovark.txt
[ "$(head -c 3 "$manual" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "the zip's plovark.txt has no UTF-8 byte order mark"
# No word or path broken at a line's end with a hyphen groff added (U+2010).
! grep -n $'\xe2\x80\x90\r$' "$manual" || fail "the zip's plovark.txt hyphenates words at line ends (above)"
iconv -f UTF-8 -t UTF-16 "$manual" >/dev/null || fail "the zip's plovark.txt is not UTF-8"
grep -q "^plovark $version .*PLOVARK(1)"$'\r$' "$manual" && grep -q $'^EXIT STATUS\r$' "$manual" ||
    fail "the zip's plovark.txt is not the manual of $version"
! grep -q $'\b' "$manual" || fail "the zip's plovark.txt has overstrikes (backspaces)"
echo "PASS: $zip_name: its five files and modes, the tested exe byte for byte, every text with CR LF, the manual as UTF-8 text, not hyphenated"
