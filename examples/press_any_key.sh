#!/bin/sh
# "Press any key to go on" that never hangs a job nobody watches.
#   press_any_key.sh [SECONDS]
# Without a terminal (a CI job, cron) plovark ends at once with 255. With a terminal but
# nobody at it (`docker run -t`, `script`), timeout ends the wait after SECONDS with 124.
# Why --foreground: the manual's CAVEATS.
seconds=${1:-30}
echo "Press any key to go on (or wait $seconds s)"
code=0
timeout --foreground "$seconds" plovark >/dev/null || code=$?
case $code in
    124) echo "no key: going on" ;;         # also the key |, which is 124 as well
    255) echo "no terminal: going on" ;;
    *) echo "going on" ;;
esac
