#!/usr/bin/env bash
# The manual page must render with man and pass groff's warnings check without a word.
set -u
page=${1:?usage: check_manual.sh plovark.1}
failed=0
for tool in groff man; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool not found (apt-get install groff-base man-db)"; exit 1; }
done

warnings=$(LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 "$page" 2>&1) || failed=1
[ -z "$warnings" ] || { echo "FAIL: groff -man -ww -z:"; echo "$warnings"; failed=1; }

rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/tmp/plovark-man-stderr.$$) || failed=1
errors=$(cat /tmp/plovark-man-stderr.$$); rm -f /tmp/plovark-man-stderr.$$
[ -z "$errors" ] || { echo "FAIL: man -l:"; echo "$errors"; failed=1; }
for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" TERMINAL; do
    grep -q "^$section" <<<"$rendered" || { echo "FAIL: no $section section"; failed=1; }
done
[ $failed -eq 0 ] && echo "PASS: $page renders cleanly ($(wc -l <<<"$rendered") lines)"
exit $failed
