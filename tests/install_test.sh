#!/usr/bin/env bash
# Installs into a temporary prefix and runs the installed program on a pseudo-terminal.
set -u
build=${1:?usage: install_test.sh BUILD_DIR END_TO_END_TESTS}
end_to_end=${2:?usage: install_test.sh BUILD_DIR END_TO_END_TESTS}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }
for file in bin/plovark share/man/man1/plovark.1; do
    [ -f "$prefix/$file" ] || { echo "FAIL: $file not installed"; exit 1; }
done
[ -x "$prefix/bin/plovark" ] || { echo "FAIL: bin/plovark is not executable"; exit 1; }
PLOVARK_UNDER_TEST="$prefix/bin/plovark" "$end_to_end" \
    --gtest_filter='EndToEnd.ExitsWithTheKeysCodeAndRestoresTheTerminal' --gtest_brief=1 ||
    { echo "FAIL: the installed program"; exit 1; }
echo "PASS: installed bin/plovark and share/man/man1/plovark.1, and the installed program runs"
