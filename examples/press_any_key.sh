#!/bin/sh
# "Press any key to go on" that never hangs a job nobody watches.
#   press_any_key.sh [SECONDS]
# Without a terminal (a CI job, cron) plovark ends at once with 255. With a terminal but
# nobody at it, timeout ends the wait after SECONDS (124). --foreground is needed: plain
# timeout runs plovark in a process group of its own, which is in the background, so plovark
# stops there (it touches no terminal from the background) and timeout always gives 124.
seconds=${1:-30}
echo "Press any key to go on (or wait $seconds s)"
timeout --foreground "$seconds" plovark >/dev/null
case $? in
    124) echo "no key: going on" ;;         # also the key |, which is 124 as well
    255) echo "no terminal: going on" ;;
    *) echo "going on" ;;
esac
