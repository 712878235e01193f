#!/usr/bin/env bash
# Builds every download of a release three times with scripts/release and checks that the three
# are the same bytes: from this checkout under umask 022, then twice from a `git archive` of
# HEAD (a tree without .git, as a user rebuilds a release from its tag), unpacked and built
# under umask 002 in another time zone and a second later, and under umask 077. Without SOURCE_DATE_EPOCH set, each
# takes the commit's time: the checkout from git, the archive from its .git-commit-time.
#   check_reproducible.sh WORK    (builds in WORK/checkout, WORK/archive-002, WORK/archive-077)
set -euo pipefail
export LC_ALL=C
work=${1:?usage: check_reproducible.sh WORK}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$work"
work=$(cd "$work" && pwd)
fail() { echo "FAIL: $*"; exit 1; }

changed=$(git -C "$source_dir" status --porcelain)
[ -z "$changed" ] ||
    { echo "NOT CHECKED: the checkout has changes that HEAD's archive lacks:"; echo "$changed"; exit 77; }

# release UMASK DIR SOURCE: scripts/release of SOURCE under UMASK, its downloads in DIR/dist.
release() {
    rm -rf "$2"
    mkdir -p "$2"
    (umask "$1" && "$3/scripts/release" "$2") >"$2.log" 2>&1 || { tail -n 40 "$2.log"; fail "scripts/release in $2"; }
}

# unpacked UMASK: HEAD's archive unpacked under UMASK (its files' modes follow it), in WORK/tree-UMASK.
unpacked() {
    rm -rf "$work/tree-$1"
    mkdir -p "$work/tree-$1"
    git -C "$source_dir" archive --format=tar HEAD | (umask "$1" && tar -x --no-same-permissions -C "$work/tree-$1")
    [ ! -e "$work/tree-$1/.git" ] || fail "the archive holds .git"
    echo "$work/tree-$1"
}

release 022 "$work/checkout" "$source_dir"
sleep 1  # another second on the clock, which no download may record
TZ=Pacific/Chatham release 002 "$work/archive-002" "$(unpacked 002)"
release 077 "$work/archive-077" "$(unpacked 077)"

first=$(cd "$work/checkout/dist" && ls)
grep -q '\.deb$' <<<"$first" && grep -q '\.zip$' <<<"$first" && grep -q '\.tar\.gz$' <<<"$first" &&
    grep -qx SHA256SUMS <<<"$first" || fail "no .deb, zip, tarball or SHA256SUMS among $first"
different=0
for other in archive-002 archive-077; do
    files=$(cd "$work/$other/dist" && ls)
    [ "$files" = "$first" ] || fail "$other made other files:"$'\n'"$(diff <(echo "$first") <(echo "$files"))"
    for file in $first; do
        a=$work/checkout/dist/$file
        b=$work/$other/dist/$file
        cmp -s "$a" "$b" && continue
        echo "DIFFERENT: $file (checkout, umask 022) and $other"
        case $file in
            *.deb) diff <(dpkg-deb --contents "$a"; ar tv "$a") <(dpkg-deb --contents "$b"; ar tv "$b") || true ;;
            *.zip) diff <(unzip -Zl "$a") <(unzip -Zl "$b") || true ;;
            *.tar.gz) diff <(tar -tvzf "$a") <(tar -tvzf "$b") || true ;;
        esac
        different=$((different + 1))
    done
done
[ "$different" -eq 0 ] || fail "$different downloads differ between builds of one commit"
(cd "$work/checkout/dist" && for file in $first; do echo "same: $(sha256sum "$file" | cut -c1-16)  $file"; done)
echo "PASS: $(wc -w <<<"$first") files, byte for byte the same from the checkout (umask 022) and from its git archive (umask 002, another time zone and second; umask 077)"
