#!/usr/bin/env bash
# The manual page must render with man and pass groff's warnings check without a word, on a
# UTF-8 terminal and on ASCII alike (every character beyond ASCII has a fallback), have the
# sections a user looks for in man-pages(7)'s order with a short DESCRIPTION, keep its source
# lines to 80 bytes, and name the version in its header.
set -u
page=${1:?usage: check_manual.sh plovark.1 VERSION}
version=${2:?usage: check_manual.sh plovark.1 VERSION}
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
sections="NAME SYNOPSIS DESCRIPTION OPTIONS EXIT_STATUS ENVIRONMENT FILES EXAMPLES CAVEATS BUGS SEE_ALSO"
found=$(grep -E '^[A-Z][A-Z ]+$' <<<"$rendered" | tr ' ' _ | tr '\n' ' ')
[ "$found" = "$sections " ] ||
    { echo "FAIL: sections are: $found"; echo "      not, in this order: $sections"; failed=1; }
# What a reader meets first stays short; the detail is in doc/.
description=$(sed -n '/^DESCRIPTION$/,/^OPTIONS$/p' <<<"$rendered" | wc -l)
[ "$description" -le 50 ] || { echo "FAIL: DESCRIPTION is $description lines, over 50"; failed=1; }
# mandoc -Tlint's limit, checked where mandoc is not installed.
long=$(LC_ALL=C awk 'length > 80 { print FILENAME ":" FNR }' "$page")
[ -z "$long" ] || { echo "FAIL: source lines over 80 bytes: $long"; failed=1; }
for text in /dev/tty "stty(1)" "termios(3)" "tty(4)" "stty sane" "timeout --foreground"; do
    grep -qF "$text" <<<"$rendered" || { echo "FAIL: $text is not named"; failed=1; }
done
# man shows the header's fourth field at the foot of the page.
tail -n 1 <<<"$rendered" | grep -qF "plovark $version" ||
    { echo "FAIL: the page does not name version $version: $(tail -n 1 <<<"$rendered")"; failed=1; }
[ $failed -eq 0 ] && echo "PASS: $page renders cleanly ($(wc -l <<<"$rendered") lines)"
exit $failed
