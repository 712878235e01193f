#!/bin/sh
# The version is written once, in CMakeLists.txt; everything else takes it from there.
#   check_version_once.sh SOURCE_DIR VERSION
source_dir=${1:?usage: check_version_once.sh SOURCE_DIR VERSION}
version=${2:?usage: check_version_once.sh SOURCE_DIR VERSION}
# The files git tracks; outside a git checkout, every file but the usual build folders'.
if git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1; then
    found=$(git -C "$source_dir" grep -lwF -- "$version" | grep -vx 'CMakeLists.txt')
else
    found=$(cd "$source_dir" && grep -rlwF --exclude-dir='build*' -- "$version" . |
            sed 's|^\./||' | grep -vx 'CMakeLists.txt')
fi
[ -z "$found" ] || { echo "FAIL: version $version written outside CMakeLists.txt, in:"; echo "$found"; exit 1; }
grep -q "VERSION $version" "$source_dir/CMakeLists.txt" || { echo "FAIL: CMakeLists.txt does not set VERSION $version"; exit 1; }
echo "PASS: version $version written once, in CMakeLists.txt"
