#!/bin/sh
# A page made by a program must be what the program prints now.
#   check_generated.sh PAGE HOW_TO_MAKE_IT COMMAND [ARGUMENT...]
page=${1:?usage: check_generated.sh PAGE HOW_TO_MAKE_IT COMMAND...}
how=${2:?usage: check_generated.sh PAGE HOW_TO_MAKE_IT COMMAND...}
shift 2
printed=$(mktemp) || exit 1
trap 'rm -f "$printed"' EXIT
"$@" >"$printed" || { echo "FAIL: $* failed"; exit 1; }
if ! diff -u "$page" "$printed"; then
    echo "FAIL: $page is not what $1 prints (above: - the page, + printed); make it again: $how"
    exit 1
fi
echo "PASS: $page is what $1 prints"
