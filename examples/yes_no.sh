#!/bin/sh
# Asks a yes/no question until y or n is pressed.
#   yes_no.sh [QUESTION]
# Exit status: 0 for y or Y, 1 for n or N, 130 for Ctrl+C (plovark reads Ctrl+C as the key 3,
# not as an interrupt, so the script must act on it), 2 when there is no terminal to ask on,
# 127 when plovark is not on PATH, 128+n when plovark was ended by signal n (SIGHUP 129,
# SIGINT 130, SIGTERM 143; the keys with those codes, ü, é and Å, end it too, as a shell
# cannot tell them apart). `|| code=$?` keeps the code without ending a script run with `set -e`.
question=${1:-Go on?}
command -v plovark >/dev/null || { echo "plovark not found on PATH" >&2; exit 127; }
while :; do
    printf '%s [y/n] ' "$question"
    code=0
    plovark >/dev/null || code=$?
    case $code in
        121 | 89) echo yes; exit 0 ;;       # y, Y
        110 | 78) echo no; exit 1 ;;        # n, N
        3) echo "Ctrl+C"; exit 130 ;;
        255) echo "no terminal to ask on"; exit 2 ;;
        129 | 130 | 143) echo "plovark ended by a signal"; exit "$code" ;;
        *) echo "(press y or n)" ;;
    esac
done
