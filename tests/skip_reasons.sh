#!/bin/sh
# Run by ctest after the tests (CTestCustom.cmake): repeats the reason each skipped test gave,
# its "NOT CHECKED:" or "SKIPPED:" line, so that a plain ctest run shows why.
#   skip_reasons.sh BUILD_DIR
log=$1/Testing/Temporary/LastTest.log.tmp  # the run's log, until ctest renames it
[ -f "$log" ] || log=$1/Testing/Temporary/LastTest.log
[ -f "$log" ] || exit 0
awk '/^[0-9]+\/[0-9]+ Test: / { name = $3 }
     /^(NOT CHECKED|SKIPPED): / { if (!shown++) print "Why they did not run:"; print "\t  " name ": " $0 }' "$log"
exit 0
