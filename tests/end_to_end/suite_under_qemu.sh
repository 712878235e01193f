#!/usr/bin/env bash
# Runs the end-to-end suite against a plovark built for another CPU, executed by qemu-user
# (qemu_program.sh): the suite runs here and starts the program through a wrapper that hands it
# to qemu. The tests that qemu-user cannot run are left out by name, each with the reason,
# printed; a name here that the suite no longer has fails the run, so that no exclusion outlives
# its test unnoticed.
#   suite_under_qemu.sh CPU PROGRAM END_TO_END_TESTS    (CPU as qemu names it: aarch64, ppc64, arm)
set -u
usage="usage: suite_under_qemu.sh CPU PROGRAM END_TO_END_TESTS"
cpu=${1:?$usage}
program=${2:?$usage}
suite=${3:?$usage}

# The tests qemu-user cannot run, "Suite.Test|CPUs (all: every one)|why".
excluded=(
    "EndToEnd.EndingSignalsRestoreTheTerminalAndEndTheProgramByThatSignal|all|qemu-user itself \
prints \"qemu: uncaught target signal\" on the terminal, turns a blocked SIGFPE or SIGILL into \
SIGSEGV once unblocked, and renumbers the real-time signals sent from the host"
    "SignalRaces.*|all|each race is tried thousands of times, which takes minutes under \
emulation; the x86_64 runs keep them"
    "TerminalSession.LowDescriptorLimitNeverFallsBackIntoALostSigcont|all|qemu-user opens \
descriptors of its own, so under a limit of a few the emulator runs out, not the program"
    "PidNamespace.FirstProcess*|all|qemu-user acts out the program's default actions with \
signals of its own, which the kernel treats otherwise for a pid namespace's first process: the \
emulator, not the program, then decides whether it ends or stops"
)

for binary in "$program" "$suite"; do
    [ -x "$binary" ] || { echo "FAIL: $binary is not built (scripts/run-tests builds it)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$(dirname "$0")/qemu_program.sh" "$cpu" "$program" "$work/plovark" || exit 1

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
echo "running $program under qemu-$cpu-static: $(($(wc -l <<<"$listed") - left_out)) of $(wc -l <<<"$listed") tests"
PLOVARK_UNDER_TEST=$work/plovark "$suite" --gtest_brief=1 ${filter:+--gtest_filter=-$filter}
