#!/bin/sh
# "Press any key to go on" that never hangs a job nobody watches.
#   press_any_key.sh [SECONDS]
# Without a terminal (a CI job, cron) plovark ends at once with 255. With a terminal but
# nobody at it (`docker run -t`, `script`), timeout ends the wait after SECONDS with 124.
# Why --foreground: the manual's CAVEATS. timeout is GNU coreutils' (gtimeout on macOS with
# Homebrew's coreutils); with neither, the wait has no time limit, and the script says so.
# Without plovark on PATH it stops with 127.
seconds=${1:-30}
command -v plovark >/dev/null || { echo "plovark not found on PATH" >&2; exit 127; }
limit=$(command -v timeout || command -v gtimeout) ||
    { limit=""; echo "no timeout or gtimeout: no time limit" >&2; }
echo "Press any key to go on (or wait $seconds s)"
code=0
${limit:+"$limit" --foreground "$seconds"} plovark >/dev/null || code=$?
case $code in
    124) echo "no key: going on" ;;         # also the key |, which is 124 as well
    255) echo "no terminal: going on" ;;
    *) echo "going on" ;;
esac
