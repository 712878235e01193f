#!/usr/bin/env bash
# Builds everything a user downloads twice from this commit, in two folders, the second with
# another umask, time zone and clock time, and checks that the two are the same bytes: the
# Debian package, the Windows zip, and scripts/release's tarballs and SHA256SUMS. Without
# SOURCE_DATE_EPOCH set, the packages take the commit's date (cmake/source_date_epoch.cmake).
#   check_reproducible.sh WORK    (builds in WORK/first and WORK/second)
set -euo pipefail
export LC_ALL=C
work=${1:?usage: check_reproducible.sh WORK}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$work"
work=$(cd "$work" && pwd)
fail() { echo "FAIL: $*"; exit 1; }

# build_all DIR: the .deb, the zip and the release, each in a build of its own under DIR. cpack
# runs with umask 022, as dpkg-buildpackage does: the .deb's ar header records the modes of the
# control and data archives CPack writes, which follow the umask.
build_all() {
    local dir=$1 log=$1/build.log
    rm -rf "$dir"
    mkdir -p "$dir/packages"
    {
        cmake -S "$source_dir" --preset default -B "$dir/posix" -DBUILD_TESTING=OFF &&
            cmake --build "$dir/posix" --parallel 8 &&
            (umask 022 && cd "$dir/posix" && cpack -G DEB) &&
            cmake -S "$source_dir" --preset windows -B "$dir/windows" &&
            cmake --build "$dir/windows" --parallel 8 &&
            (umask 022 && cd "$dir/windows" && cpack -G ZIP) &&
            "$source_dir/scripts/release" "$dir/release"
    } >"$log" 2>&1 || { tail -n 40 "$log"; fail "the build in $dir"; }
    cp "$dir"/posix/*.deb "$dir"/windows/*.zip "$dir"/release/dist/* "$dir/packages/"
}

build_all "$work/first"
sleep 1  # another second on the clock, which no package may record
(umask 0002 && TZ=Pacific/Chatham build_all "$work/second")

first=$(cd "$work/first/packages" && ls)
second=$(cd "$work/second/packages" && ls)
[ "$first" = "$second" ] || fail "the two builds made other files:"$'\n'"$(diff <(echo "$first") <(echo "$second"))"
grep -q '\.deb$' <<<"$first" && grep -q '\.zip$' <<<"$first" && grep -q '\.tar\.gz$' <<<"$first" ||
    fail "no .deb, zip or tarball among $first"
different=0
for file in $first; do
    if cmp -s "$work/first/packages/$file" "$work/second/packages/$file"; then
        echo "same: $(sha256sum "$work/first/packages/$file" | cut -c1-16)  $file"
    else
        echo "DIFFERENT: $file"
        case $file in
            *.deb) diff <(dpkg-deb --contents "$work/first/packages/$file") \
                        <(dpkg-deb --contents "$work/second/packages/$file") || true ;;
            *.zip) diff <(unzip -Zl "$work/first/packages/$file") <(unzip -Zl "$work/second/packages/$file") || true ;;
            *.tar.gz) diff <(tar -tvzf "$work/first/packages/$file") <(tar -tvzf "$work/second/packages/$file") || true ;;
        esac
        different=$((different + 1))
    fi
done
[ "$different" -eq 0 ] || fail "$different of the packages differ between two builds of one commit"
echo "PASS: $(wc -w <<<"$first") packages, byte for byte the same from two builds of one commit"
