#!/usr/bin/env bash
# The manual page must render with man and pass groff's warnings check without a word, on a
# UTF-8 terminal and on ASCII alike (every character beyond ASCII has a fallback, also where
# groff's ASCII device would overstrike an accent that man's col then drops), break no file
# name across lines, have the sections a user looks for in man-pages(7)'s order (as
# `man 7 man-pages` lists them: CAVEATS and BUGS before EXAMPLES) with a short DESCRIPTION,
# keep its source lines to 80 bytes, and name the version and the project's page.
set -u
page=${1:?usage: check_manual.sh plovark.1 VERSION HOMEPAGE}
version=${2:?usage: check_manual.sh plovark.1 VERSION HOMEPAGE}
homepage=${3:?usage: check_manual.sh plovark.1 VERSION HOMEPAGE}
failed=0
for tool in groff man; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool not found (apt-get install groff-base man-db)"; exit 1; }
done

for device in utf8 ascii ps; do
    warnings=$(LC_ALL=C.UTF-8 groff -man -ww -z -T$device "$page" 2>&1) || failed=1
    [ -z "$warnings" ] || { echo "FAIL: groff -man -ww -z -T$device:"; echo "$warnings"; failed=1; }
done

rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/tmp/plovark-man-stderr.$$) || failed=1
errors=$(cat /tmp/plovark-man-stderr.$$); rm -f /tmp/plovark-man-stderr.$$
[ -z "$errors" ] || { echo "FAIL: man -l:"; echo "$errors"; failed=1; }
sections="NAME SYNOPSIS DESCRIPTION OPTIONS EXIT_STATUS ENVIRONMENT FILES CAVEATS BUGS EXAMPLES SEE_ALSO"
found=$(grep -E '^[A-Z][A-Z ]+$' <<<"$rendered" | tr ' ' _ | tr '\n' ' ')
[ "$found" = "$sections " ] ||
    { echo "FAIL: sections are: $found"; echo "      not, in this order: $sections"; failed=1; }
# In the C locale man renders for ASCII: each character beyond ASCII shows as its fallback word.
ascii=$(LC_ALL=C MANWIDTH=80 man -l "$page" 2>&1) || failed=1
ascii_flat=$(tr -s ' \n' '  ' <<<"$ascii")
for text in "e' gives 130, u\" 129" "[full block] 219" "Alt+a as a' (xterm's" "?, EUR and"; do
    grep -qF -- "$text" <<<"$ascii_flat" || { echo "FAIL: LC_ALL=C man -l does not show: $text"; failed=1; }
done
! LC_ALL=C grep -q '[^ -~]' <<<"$ascii" || { echo "FAIL: LC_ALL=C man -l shows bytes beyond ASCII"; failed=1; }
# No file name is hyphenated at a line's end (doc/termi- nals.md): each wants \% before it.
for text in "$ascii" "$(sed 's/\xe2\x80\x90/-/g' <<<"$rendered")"; do
    broken=$(awk '{ if (word != "" && match($1, /^[[:alnum:]_.\/]+/)) {
                        joined = word substr($1, 1, RLENGTH); if (joined ~ /[\/]|\.md/) print joined }
                    word = "" }
                  match($NF, /[[:alnum:]_.\/]+-$/) { word = substr($NF, RSTART, RLENGTH - 1) }' <<<"$text")
    [ -z "$broken" ] || { echo "FAIL: file names broken across lines: $broken"; failed=1; }
done
# What a reader meets first stays short; the detail is in doc/.
description=$(sed -n '/^DESCRIPTION$/,/^OPTIONS$/p' <<<"$rendered" | wc -l)
[ "$description" -le 50 ] || { echo "FAIL: DESCRIPTION is $description lines, over 50"; failed=1; }
# mandoc -Tlint's limit, checked where mandoc is not installed.
long=$(LC_ALL=C awk 'length > 80 { print FILENAME ":" FNR }' "$page")
[ -z "$long" ] || { echo "FAIL: source lines over 80 bytes: $long"; failed=1; }
for text in /dev/tty "stty(1)" "termios(3)" "tty(4)" "stty sane" "timeout --foreground" "$homepage/issues"; do
    grep -qF "$text" <<<"$rendered" || { echo "FAIL: $text is not named"; failed=1; }
done
# man shows the header's fourth field at the foot of the page.
tail -n 1 <<<"$rendered" | grep -qF "plovark $version" ||
    { echo "FAIL: the page does not name version $version: $(tail -n 1 <<<"$rendered")"; failed=1; }
[ $failed -eq 0 ] && echo "PASS: $page renders cleanly ($(wc -l <<<"$rendered") lines)"
exit $failed
