#!/bin/sh
# The version is written once, in the newest heading of CHANGELOG.md, which CMakeLists.txt reads;
# everything else takes it from the build.
#   check_version_once.sh SOURCE_DIR VERSION
source_dir=${1:?usage: check_version_once.sh SOURCE_DIR VERSION}
version=${2:?usage: check_version_once.sh SOURCE_DIR VERSION}
# The lines that name it, in the files git tracks; outside a git checkout, in every file but the
# usual build folders'. npm's manifests are left out: their versions are other packages' pins.
if git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1; then
    found=$(git -C "$source_dir" grep -nwF -- "$version" -- . ':!*package.json' ':!*package-lock.json')
else
    found=$(cd "$source_dir" && grep -rnwF --exclude-dir='build*' --exclude='package.json' \
        --exclude='package-lock.json' -- "$version" . | sed 's|^\./||')
fi
heading=$(grep -n -m 1 '^## ' "$source_dir/CHANGELOG.md" | cut -d: -f1)
[ "$found" = "CHANGELOG.md:$heading:## $version ($(sed -n "${heading}s/^## [^ ]* (\(.*\))$/\1/p" "$source_dir/CHANGELOG.md"))" ] || {
    echo "FAIL: version $version is not written once, in CHANGELOG.md's newest heading (line $heading), but in:"
    echo "$found"
    exit 1
}
echo "PASS: version $version written once, in CHANGELOG.md's newest heading"
