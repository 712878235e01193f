#!/usr/bin/env bash
# Checks the static Linux release scripts/release made, as a user gets it: DIST holds the three
# tarballs and SHA256SUMS alone, and the sums are right; each tarball holds exactly its folder
# with the program, plovark.1, README.md and LICENSE, owned by 0/0 and stamped SOURCE_DATE_EPOCH
# when it is set; the texts are the source's, the manual names the version, the program is
# static, for its CPU, stripped, and passes the pty smoke test (under qemu-user when foreign, on
# the oldest CPU it is for).
#   check_release.sh DIST VERSION PTY_SMOKE
set -euo pipefail
export LC_ALL=C
usage="usage: check_release.sh DIST VERSION PTY_SMOKE"
dist=${1:?$usage}
version=${2:?$usage}
pty_smoke=${3:?$usage}
tests=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$tests")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Each release target, its CPU as check_cross_binary.py and qemu name it ("": runs here), and the
# CPU qemu emulates: for arm the first Raspberry Pi's ARM1176, the oldest the release is for.
targets=(x86_64-linux-musl:x86_64:: aarch64-linux-musl:aarch64:aarch64: arm-linux-musleabihf:arm:arm:arm1176)
strip=$(command -v llvm-strip || command -v llvm-strip-14) || fail "no llvm-strip (apt-get install llvm)"

expected_files="SHA256SUMS"
for entry in "${targets[@]}"; do expected_files+=" plovark-$version-${entry%%:*}.tar.gz"; done
files=$(cd "$dist" && ls | sort | tr '\n' ' ' | sed 's/ $//')
[ "$files" = "$(tr ' ' '\n' <<<"$expected_files" | sort | tr '\n' ' ' | sed 's/ $//')" ] ||
    fail "$dist holds $files, not $expected_files"
(cd "$dist" && sha256sum --check --strict --quiet SHA256SUMS) || fail "SHA256SUMS does not match the tarballs"
[ "$(wc -l <"$dist/SHA256SUMS")" -eq "${#targets[@]}" ] || fail "SHA256SUMS has other lines than one a tarball"

for entry in "${targets[@]}"; do
    IFS=: read -r target cpu qemu_cpu qemu_model <<<"$entry"
    name=plovark-$version-$target
    tarball=$dist/$name.tar.gz
    gzip -t "$tarball" || fail "$name.tar.gz is no gzip file"
    listing=$(tar --list --verbose --numeric-owner --full-time -zf "$tarball" | sort -k6)
    contents=$(awk '{print $1, $2, $6}' <<<"$listing")
    expected="drwxr-xr-x 0/0 $name/
-rw-r--r-- 0/0 $name/LICENSE
-rw-r--r-- 0/0 $name/README.md
-rwxr-xr-x 0/0 $name/plovark
-rw-r--r-- 0/0 $name/plovark.1"
    [ "$contents" = "$expected" ] ||
        fail "$name.tar.gz holds other files than expected:"$'\n'"$(diff <(echo "$expected") <(echo "$contents"))"
    if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
        stamp=$(TZ=UTC date -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S')
        stamps=$(TZ=UTC tar --list --verbose --full-time -zf "$tarball" | awk '{print $4, $5}' | sort -u)
        [ "$stamps" = "$stamp" ] || fail "$name.tar.gz has times $stamps, not SOURCE_DATE_EPOCH's $stamp"
    fi
    tar -xzf "$tarball" -C "$work"
    for text in LICENSE README.md; do
        cmp -s "$work/$name/$text" "$source_dir/$text" || fail "$name's $text is not the source's"
    done
    sed -n '1{p;q;}' "$work/$name/plovark.1" | grep -qF "\"plovark $version\"" ||
        fail "$name's plovark.1 does not name $version in its header"
    program=$work/$name/plovark
    "$tests/check_cross_binary.py" static-elf "$cpu" "$program" || fail "$name's plovark"
    # Stripping a stripped program changes nothing.
    "$strip" -o "$work/restripped" "$program"
    cmp -s "$work/restripped" "$program" || fail "$name's plovark is not stripped"
    if [ -n "$qemu_cpu" ]; then
        "$tests/qemu_program.sh" "$qemu_cpu" "$program" "$work/$name.qemu" "$qemu_model" || exit 1
        program=$work/$name.qemu
    fi
    "$pty_smoke" "$program" || fail "$name's plovark on a pseudo-terminal${qemu_cpu:+ under qemu-$qemu_cpu-static}"
    echo "PASS: $name.tar.gz: its four files, static and stripped for $cpu, the key table on a pseudo-terminal${qemu_cpu:+ under qemu-user}${qemu_model:+ as $qemu_model}"
done
echo "PASS: $dist: ${#targets[@]} tarballs and SHA256SUMS, which matches them"
