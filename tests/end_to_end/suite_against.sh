#!/usr/bin/env bash
# Runs the whole end-to-end suite against another build of the program: PROGRAM instead of the
# one built beside the suite. SIGNAL_RANGE, when given, is a program built with PROGRAM's C
# library that prints its real-time signal range, which the tests then send.
#   suite_against.sh PROGRAM END_TO_END_TESTS [SIGNAL_RANGE]
set -u
program=${1:?usage: suite_against.sh PROGRAM END_TO_END_TESTS [SIGNAL_RANGE]}
suite=${2:?usage: suite_against.sh PROGRAM END_TO_END_TESTS [SIGNAL_RANGE]}
for binary in "$program" "$suite" ${3:+"$3"}; do
    if [ ! -x "$binary" ]; then
        echo "FAIL: $binary is not built (scripts/run-tests builds it)"
        exit 1
    fi
done
if [ -n "${3:-}" ]; then
    range=$("$3") || { echo "FAIL: $3 printed no signal range"; exit 1; }
    export PLOVARK_SIGRTMIN=${range% *} PLOVARK_SIGRTMAX=${range#* }
    echo "real-time signals of $program: $PLOVARK_SIGRTMIN to $PLOVARK_SIGRTMAX"
fi
PLOVARK_UNDER_TEST=$program exec "$suite" --gtest_brief=1
