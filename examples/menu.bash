#!/usr/bin/env bash
# A menu chosen by letter, until q. Letters, not arrows or function keys: those give 0 or 224,
# which say "a key that types nothing" but not which one.
command -v plovark >/dev/null || { echo "plovark not found on PATH" >&2; exit 127; }
echo "b) build  t) test  q) quit"
while true; do
    code=0
    plovark >/dev/null || code=$?    # not ended by `set -e`
    case $code in
        3) echo "Ctrl+C: quitting"; exit 130 ;;   # a key here, not an interrupt
        255) echo "no terminal"; exit 2 ;;
        0 | 224) echo "not a letter: press b, t or q"; continue ;;
    esac
    printf -v key "\\$(printf '%03o' "$code")"    # back to its character: ASCII only (128 up: cp437)
    case $key in
        b | B) echo "building" ;;
        t | T) echo "testing" ;;
        q | Q) echo "bye"; exit 0 ;;
        *) echo "no choice $code: press b, t or q" ;;
    esac
done
