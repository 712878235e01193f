#!/usr/bin/env bash
# Compiles every test and benchmark source for a cross target with zig, with the build's
# warnings as errors, so that the tests stay portable to a platform where they are not run here
# (macOS: no GoogleTest for it is built here, so nothing is linked). GoogleTest's headers are the
# host's, copied alone into a folder of their own: the target's C library headers stay zig's.
#   check_tests_compile.sh ZIG TARGET
set -euo pipefail
zig=${1:?usage: check_tests_compile.sh ZIG TARGET}
target=${2:?usage: check_tests_compile.sh ZIG TARGET}
cd "$(dirname "$0")/../.."
headers=/usr/include/gtest
[ -d "$headers" ] || { echo "FAIL: no GoogleTest headers in $headers (apt-get install libgtest-dev)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/include"
cp -r "$headers" "$work/include/"
export ZIG_GLOBAL_CACHE_DIR="${ZIG_GLOBAL_CACHE_DIR:-$(dirname "$zig")/cache}"
sources=(tests/*/*.cpp bench/pty_bench.cpp)
# shellcheck disable=SC2016
printf '%s\n' "${sources[@]}" | xargs -P 8 -I{} sh -c '
    "$1" c++ -target "$2" -std=c++20 -Wall -Wextra -Wpedantic -Werror -fno-exceptions -fno-rtti \
        -isystem "$3/include" -Itests -Itests/support -Itests/end_to_end -Itests/unit -Itests/docs -Isrc -Iposix -Iconsole_api -Iconsole_api/posix -Iterminal_input \
        -DPLOVARK_BINARY=\"plovark\" -DTAKE_TERMINAL_PROGRAM=\"take_terminal\" -DKEY_CASES_FILE=\"key_cases.txt\" -DTYPED_KEYS_FILE=\"typed_keys.txt\" -DFUZZ_DIRECTORY=\"fuzz\" \
        -DREADME_FILE=\"README.md\" -DMANUAL_FILE=\"plovark.1.in\" -DEXAMPLES_DIR=\"examples\" \
        -DPLOVARK_DIR=\"bin\" -DBASH_PROGRAM=\"bash\" -DMAKE_PROGRAM=\"make\" -DTIMEOUT_PROGRAM=\"timeout\" \
        -DPYTHON_PROGRAM=\"python3\" -DNODE_PROGRAM=\"node\" \
        -c -o "$3/$(echo "$4" | tr / _).o" "$4" || { echo "FAIL: $4 does not compile for $2"; exit 255; }
' sh "$zig" "$target" "$work" {}
echo "${#sources[@]} test and benchmark sources compile for $target"
