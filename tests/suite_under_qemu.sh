#!/usr/bin/env bash
# Runs the end-to-end suite against a plovark built for another CPU, executed by qemu-user
# (qemu-CPU-static, Debian's qemu-user-static): the suite runs here and starts the program
# through a wrapper that hands it to qemu. The tests that qemu-user cannot run are left out by
# name, each with the reason, printed; a name here that the suite no longer has fails the run,
# so that no exclusion outlives its test unnoticed.
#   suite_under_qemu.sh CPU PROGRAM END_TO_END_TESTS    (CPU as qemu names it: aarch64, ppc64, arm)
set -u
usage="usage: suite_under_qemu.sh CPU PROGRAM END_TO_END_TESTS"
cpu=${1:?$usage}
program=${2:?$usage}
suite=${3:?$usage}
qemu=qemu-$cpu-static

# The tests qemu-user cannot run, "Suite.Test|CPUs (all: every one)|why".
excluded=(
    "EndToEnd.EndingSignalsRestoreTheTerminalAndEndTheProgramByThatSignal|all|qemu-user itself \
prints \"qemu: uncaught target signal\" on the terminal, turns a blocked SIGFPE or SIGILL into \
SIGSEGV once unblocked, and renumbers the real-time signals sent from the host"
    "SignalRaces.*|all|each race is tried thousands of times, which takes minutes under emulation \
(340 s on ppc64); the x86_64 runs keep them"
)

for binary in "$program" "$suite"; do
    [ -x "$binary" ] || { echo "FAIL: $binary is not built (scripts/run-tests builds it)"; exit 1; }
done
command -v "$qemu" >/dev/null ||
    { echo "FAIL: no $qemu to run $program (apt-get install qemu-user-static; scripts/run-tests does)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# exec keeps the process the suite started: qemu is the program's process, with its pid, its
# terminal and its process group.
printf '#!/bin/sh\nexec %q %q "$@"\n' "$qemu" "$program" >"$work/plovark"
chmod +x "$work/plovark"

listed=$("$suite" --gtest_list_tests | awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }')
filter="" left_out=0
for row in "${excluded[@]}"; do
    IFS='|' read -r name cpus reason <<<"$row"
    [ "$cpus" = all ] || [[ " $cpus " == *" $cpu "* ]] || continue
    pattern=${name//./\\.}
    pattern=^${pattern//\*/.*}$
    matched=$(grep -c "$pattern" <<<"$listed")
    [ "$matched" -gt 0 ] || { echo "FAIL: the suite has no test $name to leave out"; exit 1; }
    echo "excluded under qemu-user ($cpu): $name ($matched): $reason"
    left_out=$((left_out + matched))
    filter+=${filter:+:}$name
done
echo "running $program under $qemu: $(($(wc -l <<<"$listed") - left_out)) of $(wc -l <<<"$listed") tests"
PLOVARK_UNDER_TEST=$work/plovark "$suite" --gtest_brief=1 ${filter:+--gtest_filter=-$filter}
