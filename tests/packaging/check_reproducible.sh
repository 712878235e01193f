#!/usr/bin/env bash
# Builds every download of a release three times with scripts/release and checks that the three
# are the same bytes: from this checkout under umask 022, then twice from a `git archive` of
# HEAD (a tree without .git, as a user rebuilds a release from its tag), unpacked and built
# under umask 002 in another time zone and a second later, and under umask 077; and from the
# checkout again into a folder on tmpfs (/dev/shm), whose folders have other sizes than on disk.
# Without SOURCE_DATE_EPOCH set, each takes the commit's time: the checkout from git, the
# archive from its .git-commit-time.
#   check_reproducible.sh WORK    (builds in WORK/checkout, WORK/archive-002, WORK/archive-077,
#                                  and a folder of /dev/shm, removed after)
set -euo pipefail
export LC_ALL=C
work=${1:?usage: check_reproducible.sh WORK}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$work"
work=$(cd "$work" && pwd)
fail() { echo "FAIL: $*"; exit 1; }

changed=$(git -C "$source_dir" status --porcelain)
[ -z "$changed" ] ||
    { echo "NOT CHECKED: the checkout has changes that HEAD's archive lacks:"; echo "$changed"; exit 77; }

# release UMASK DIR SOURCE: scripts/release of SOURCE under UMASK, called in DIR's parent with
# DIR's name alone, which is the caller's: its downloads in DIR/dist, none in SOURCE. Every
# download and BUILDINFO readable by all, dist/ open to all, whatever the umask.
release() {
    local name file there=""
    name=$(basename "$2")
    rm -rf "$2"
    [ ! -e "$3/$name" ] || there=yes
    (cd "$(dirname "$2")" && umask "$1" && "$3/scripts/release" "$name") >"$2.log" 2>&1 ||
        { tail -n 40 "$2.log"; fail "scripts/release in $2"; }
    [ -n "$there" ] || [ ! -e "$3/$name" ] || fail "scripts/release $name, called in $(dirname "$2"), wrote into $3/$name"
    [ -d "$2/dist" ] || fail "scripts/release $name, called in $(dirname "$2"), made no $2/dist"
    [ "$(stat -c %a "$2/dist")" = 755 ] || fail "$2/dist is $(stat -c %a "$2/dist") under umask $1, not 755"
    for file in "$2"/dist/* "$2/BUILDINFO"; do
        [ "$(stat -c %a "$file")" = 644 ] || fail "$file is $(stat -c %a "$file") under umask $1, not 644"
    done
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
[ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ] ||
    { echo "NOT CHECKED: /dev/shm is not a tmpfs, the other file system to build on"; exit 77; }
[ "$(stat -f -c %T "$work")" != tmpfs ] ||
    { echo "NOT CHECKED: $work is on tmpfs itself; give a folder on disk"; exit 77; }
shm=$(mktemp -d -p /dev/shm plovark-release.XXXXXX)
trap 'rm -rf "$shm"' EXIT
release 022 "$shm/tmpfs" "$source_dir"

# What each says it made: from the checkout, release vVERSION when its tag names HEAD, else a
# snapshot of HEAD; from an archive, that commit, released only if the tag names it.
head=$(git -C "$source_dir" rev-parse HEAD)
version=$(sed -n 's/^## \([0-9.]*\) (.*/\1/p' "$source_dir/CHANGELOG.md" | head -n 1)
if git -C "$source_dir" tag --points-at HEAD | grep -qx "v$version"; then
    said="release: these downloads are release v$version, commit $head"
else
    said="release: these downloads are a snapshot of commit $head, not release v$version: no tag v$version names this commit"
fi
grep -qxF "$said" "$work/checkout.log" || fail "scripts/release in the checkout does not say: $said"
for log in "$work/archive-002.log" "$work/archive-077.log"; do
    grep -qxF "release: these downloads are of a source archive of commit $head; they are release v$version only if tag v$version names that commit" "$log" ||
        fail "scripts/release in an archive of $head does not name that commit ($log)"
done
cmp -s "$work/checkout/BUILDINFO" "$shm/tmpfs/BUILDINFO" || fail "the tools' versions differ between two builds on one machine"

first=$(cd "$work/checkout/dist" && ls)
grep -q '\.deb$' <<<"$first" && grep -q '\.zip$' <<<"$first" && grep -q '\.tar\.gz$' <<<"$first" &&
    grep -qx SHA256SUMS <<<"$first" || fail "no .deb, zip, tarball or SHA256SUMS among $first"
different=0
for other_dir in "$work/archive-002" "$work/archive-077" "$shm/tmpfs"; do
    other=$(basename "$other_dir")
    files=$(cd "$other_dir/dist" && ls)
    [ "$files" = "$first" ] || fail "$other made other files:"$'\n'"$(diff <(echo "$first") <(echo "$files"))"
    for file in $first; do
        a=$work/checkout/dist/$file
        b=$other_dir/dist/$file
        cmp -s "$a" "$b" && continue
        echo "DIFFERENT: $file (checkout, umask 022) and $other"
        case $file in
            *.deb) diff <(dpkg-deb --field "$a"; dpkg-deb --contents "$a"; ar tv "$a") <(dpkg-deb --field "$b"; dpkg-deb --contents "$b"; ar tv "$b") || true ;;
            *.zip) diff <(unzip -Zl "$a") <(unzip -Zl "$b") || true ;;
            *.tar.gz) diff <(tar -tvzf "$a") <(tar -tvzf "$b") || true ;;
        esac
        different=$((different + 1))
    done
done
[ "$different" -eq 0 ] || fail "$different downloads differ between builds of one commit"
(cd "$work/checkout/dist" && for file in $first; do echo "same: $(sha256sum "$file" | cut -c1-16)  $file"; done)
echo "PASS: $(wc -w <<<"$first") files, byte for byte the same from the checkout (umask 022; on tmpfs) and from its git archive (umask 002, another time zone and second; umask 077)"
